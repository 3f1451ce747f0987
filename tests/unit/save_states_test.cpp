// Save states: the header and picture of states the real emulator saved, broken states, the
// emulator's hash of a NES file, and the names and folders of a game's states.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/save_states.h"
#include "library/state_file.h"
#include "temp_dir.h"

namespace {

const std::string kStates = std::string(FIXTURE_DIR) + "/states/";
// The fixture states carry this hash in their names, and the tests pass it as the hash of a game
// when it is known.
const char kTestMd5[] = "081f171030374268b7da2361730f4978";

std::string read_all(const std::string& path) {
    gchar* text = nullptr;
    gsize length = 0;
    EXPECT_TRUE(g_file_get_contents(path.c_str(), &text, &length, nullptr)) << path;
    // Built with the length, because states are binary and a zero byte would otherwise end the
    // string. After a failed read the result is empty.
    std::string out(text != nullptr ? text : "", length);
    g_free(text);
    return out;
}

std::string gunzip(const std::string& data) {
    z_stream zs = {};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    EXPECT_EQ(inflateInit2(&zs, 16 + MAX_WBITS), Z_OK);
    // Room for 1 MiB, which holds the 178074 bytes of the test state. The whole input is inflated
    // in a single call, so data that needed more room would fail the check for Z_STREAM_END.
    std::string out(1 << 20, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

std::string gzip(const std::string& data) {
    z_stream zs = {};
    EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the settings given to deflateInit2, so it is asked for afterwards. With
    // that much room one call with Z_FINISH completes the stream.
    std::string out(deflateBound(&zs, uLong(data.size())) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Writes the lowest byte first, whatever the byte order of the machine: 2048 (0x0800) becomes 00
// 08 00 00. The four bytes from at must already exist, since the string is not extended.
void put32(std::string* data, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        (*data)[at + size_t(i)] = char(value >> (8 * i) & 0xff);
}

bool read_bytes(const std::string& data, SaveStateHeader* header) {
    return read_state_header(reinterpret_cast<const uint8_t*>(data.data()), data.size(), header);
}

TEST(StateFile, StatesSavedByTheEmulatorShowTheirPicture) {
    SaveStateHeader header;
    ASSERT_TRUE(read_state_file_header((kStates + "test." + kTestMd5 + ".mc0").c_str(), &header));
    EXPECT_EQ(header.saved_time, 1797872979);
    EXPECT_EQ(header.version, 0x00102900u);
    EXPECT_EQ(header.total_length, 178074u);
    ASSERT_EQ(header.width, 256u);
    ASSERT_EQ(header.height, 224u);
    // Three bytes for each of the 57344 pixels, 172032 in all, with no padding between rows.
    ASSERT_EQ(header.rgb.size(), 256u * 224 * 3);
    // The test ROM's green backdrop, everywhere.
    for (size_t i = 0; i < header.rgb.size(); i += 3)
        ASSERT_EQ(
            std::vector<uint8_t>(header.rgb.begin() + long(i), header.rgb.begin() + long(i) + 3),
            (std::vector<uint8_t>{76, 220, 72}))
            << "pixel " << i / 3;

    // The same state uncompressed (filesys.state_comp_level -1) reads the same.
    const std::string plain = gunzip(read_all(kStates + "test." + kTestMd5 + ".mc0"));
    SaveStateHeader again;
    // The reader is given the bytes without being told their form, so it has to tell a gzip stream
    // from a plain state by itself.
    ASSERT_TRUE(read_bytes(plain, &again));
    EXPECT_EQ(again.rgb, header.rgb);

    // The automatic state has no picture.
    SaveStateHeader automatic;
    ASSERT_TRUE(
        read_state_file_header((kStates + "test." + kTestMd5 + ".mca").c_str(), &automatic));
    // A state without a picture is still valid: the read succeeds, the width is 0 and the time is
    // set.
    EXPECT_EQ(automatic.width, 0u);
    EXPECT_TRUE(automatic.rgb.empty());
    EXPECT_GT(automatic.saved_time, 0);
}

TEST(StateFile, BrokenStates) {
    const std::string plain = gunzip(read_all(kStates + "test." + kTestMd5 + ".mc0"));
    const std::string compressed = gzip(plain);
    // A picture of noise does not shrink: cutting its compressed form in half cuts the picture.
    std::string noisy = plain;
    // A fixed generator, so the noise is the same in each run. It starts after the 32 header
    // bytes, which stay valid, and fills the picture's 172032 bytes. The higher bits are used
    // because the low bits of such a generator repeat after a short while.
    for (size_t i = 32, seed = 1; i < 32 + 256 * 224 * 3; ++i, seed = seed * 1103515245 + 12345)
        noisy[i] = char(seed >> 16);
    const std::string noisy_compressed = gzip(noisy);
    // Works on a copy, so each case breaks a sound state in its own way and the cases do not
    // affect one another.
    auto with = [&](size_t at, uint32_t value) {
        std::string copy = plain;
        put32(&copy, at, value);
        return copy;
    };
    struct Case {
        const char* what;
        std::string data;
        // Kept apart from picture because the two fail separately: a damaged header means no state
        // at all, while a bad picture size or a cut picture only loses the picture.
        bool is_state;
        bool picture;
    };
    // The cuts are measured against the 32 header bytes: 20 bytes are too few, while 32 + 1000
    // keep the header but not the picture. Offsets 20, 24 and 28 hold the state's length, the
    // width and the height. A length of 32 + 172032 - 1 is one byte too short for the picture, and
    // 2048 by 2048 pixels would need 12582912 bytes.
    const std::vector<Case> cases = {
        {"whole, compressed", compressed, true, true},
        {"whole, plain", plain, true, true},
        {"empty", "", false, false},
        {"not a state", "PK\x03\x04 something else entirely, long enough for a header", false,
         false},
        {"gzip of something else", gzip(std::string(100, 'x')), false, false},
        {"header cut short", plain.substr(0, 20), false, false},
        {"compressed, cut inside the header", compressed.substr(0, 12), false, false},
        {"compressed noise", noisy_compressed, true, true},
        {"compressed, cut inside the picture",
         noisy_compressed.substr(0, noisy_compressed.size() / 2), true, false},
        {"plain, cut inside the picture", plain.substr(0, 32 + 1000), true, false},
        {"corrupt compressed data", compressed.substr(0, 40) + std::string(200, '\x55'), false,
         false},
        {"absurd width", with(24, 0xFFFFFFFFu), true, false},
        {"absurd height", with(28, 100000), true, false},
        {"too many pixels for its sides", with(24, 2048).replace(28, 4, "\x00\x08\x00\x00", 4),
         true, false},
        {"a picture larger than the state", with(20, 32 + 256 * 224 * 3 - 1), true, false},
        {"zero by zero", with(24, 0), true, false},
    };
    for (const Case& c : cases) {
        // A new header for each case, so a picture from the case before cannot pass for this
        // one's.
        SaveStateHeader header;
        EXPECT_EQ(read_bytes(c.data, &header), c.is_state) << c.what;
        EXPECT_EQ(!header.rgb.empty(), c.picture) << c.what;
        if (!header.rgb.empty()) {
            // The cast widens the product, so it is worked out in size_t and does not wrap at 32
            // bits.
            EXPECT_EQ(header.rgb.size(), size_t(header.width) * header.height * 3) << c.what;
        }
    }
}

class StateFiles : public TempDir {
  protected:
    // A game whose hash the emulator would take from the PRG and CHR of its iNES header.
    std::string nes_rom(const std::string& relative, int prg_banks, int chr_banks, bool trainer) {
        // The header takes 16 bytes: four of signature, two bank counts, the flags and nine zeros.
        // Flag 0x04 announces a trainer of 512 bytes between the header and the PRG data.
        std::string rom("NES\x1a", 4);
        rom += char(prg_banks);
        rom += char(chr_banks);
        rom += char(trainer ? 0x04 : 0x00);
        rom.append(9, '\0');
        if (trainer)
            rom.append(512, 'T');
        // A PRG bank has 16384 bytes and a CHR bank 8192. The content only has to be predictable,
        // as the tests compute the expected hash from the same string.
        for (int i = 0; i < prg_banks * 16384 + chr_banks * 8192; ++i)
            rom += char(i * 7 & 0xff);
        write(relative, rom);
        return rom;
    }
};

TEST_F(StateFiles, TheEmulatorsHashOfANesFile) {
    std::string rom = nes_rom("plain.nes", 1, 1, false);
    // The hash leaves out the 16 header bytes and covers PRG and CHR together, here 16384 + 8192 =
    // 24576 bytes.
    g_autofree gchar* expected = g_compute_checksum_for_data(
        G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(rom.data()) + 16, rom.size() - 16);
    EXPECT_EQ(emulator_game_md5(path("plain.nes").c_str()), expected);

    std::string with_trainer = nes_rom("trainer.nes", 1, 0, true);
    // The trainer is left out as well, so hashing starts at byte 528 and covers the single PRG
    // bank.
    g_autofree gchar* no_trainer = g_compute_checksum_for_data(
        G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(with_trainer.data()) + 16 + 512, 16384);
    EXPECT_EQ(emulator_game_md5(path("trainer.nes").c_str()), no_trainer);

    // The header promises two PRG banks and one CHR bank, 40960 bytes, but the whole file has 106.
    // The result is then empty, not the hash of what is there.
    write("short.nes", std::string("NES\x1a\x02\x01", 6) + std::string(100, '\0'));
    write("other.gb", std::string(32768, 'g'));
    EXPECT_EQ(emulator_game_md5(path("short.nes").c_str()), "");
    EXPECT_EQ(emulator_game_md5(path("other.gb").c_str()), "");
    EXPECT_EQ(emulator_game_md5(path("missing.nes").c_str()), "");
}

TEST_F(StateFiles, NamesByTheFormat) {
    struct Case {
        const char* what;
        std::string path_state, format, module, md5;
        int slot;
        // In the order they are tried, so the name without the hash comes before the one with it.
        std::vector<std::string> expected;
    };
    // An unknown hash is replaced by this one character, which state_name_matches later lets stand
    // for any hash.
    const std::string any = std::string(1, kAnyMd5);
    // %M gives two names, one with nothing in its place and one with the hash and a dot; a format
    // without it gives one. In "%d%z%s-%m-%p%e.%x" the parts are "/games/nes", "/", "nes", the
    // hash, the slot 3, ".nes" and "mcs". An unknown specifier such as %q adds nothing, while %s
    // without a module leaves no names at all.
    const std::vector<Case> cases = {
        {"the defaults",
         "",
         "",
         "",
         kTestMd5,
         0,
         {"/home/emu/mcs/test.mc0", std::string("/home/emu/mcs/test.") + kTestMd5 + ".mc0"}},
        {"the automatic state, hash unknown",
         "mcs",
         "%f.%M%X",
         "",
         "",
         kAutoStateSlot,
         {"/home/emu/mcs/test.mca", "/home/emu/mcs/test." + any + ".mca"}},
        {"an absolute states folder",
         "/states",
         "%f.%M%X",
         "",
         kTestMd5,
         9,
         {"/states/test.mc9", std::string("/states/test.") + kTestMd5 + ".mc9"}},
        {"beside the game, with the module and %m",
         "mcs",
         "%d%z%s-%m-%p%e.%x",
         "nes",
         kTestMd5,
         3,
         {std::string("/games/nes/nes-") + kTestMd5 + "-3.nes.mcs"}},
        {"%s without a module", "mcs", "%s/%f%X", "", kTestMd5, 1, {}},
        {"an absolute format, %% and an unknown specifier",
         "mcs",
         "/abs/%%%q%f%X",
         "",
         "",
         2,
         {"/abs/%testmc2"}},
        {"the home", "mcs", "%b/s/%F.%X", "", "", 0, {"/home/emu/s/test.mc0"}},
    };
    for (const Case& c : cases) {
        StateNaming naming{"/home/emu", c.path_state, c.format, c.module};
        EXPECT_EQ(state_file_candidates(naming, "/games/nes/test.nes", c.md5, c.slot), c.expected)
            << c.what;
    }
}

TEST_F(StateFiles, MatchingAnyHash) {
    // The character stands for exactly 32 hexadecimal digits in either case. The failing names
    // have 15 digits, 33 digits, a "z" among them or text after the end, and a pattern without the
    // character must match exactly.
    const std::string pattern = std::string("test.") + kAnyMd5 + ".mc0";
    EXPECT_TRUE(state_name_matches(pattern, std::string("test.") + kTestMd5 + ".mc0"));
    EXPECT_TRUE(state_name_matches(pattern, "test.081F171030374268B7DA2361730F4978.mc0"));
    EXPECT_FALSE(state_name_matches(pattern, "test.081f17103037426.mc0"));
    EXPECT_FALSE(state_name_matches(pattern, std::string("test.") + kTestMd5 + "0.mc0"));
    EXPECT_FALSE(state_name_matches(pattern, "test.zz1f171030374268b7da2361730f4978.mc0"));
    EXPECT_FALSE(state_name_matches(pattern, std::string("test.") + kTestMd5 + ".mc0.bak"));
    EXPECT_TRUE(state_name_matches("plain.mc1", "plain.mc1"));
    EXPECT_FALSE(state_name_matches("plain.mc1", "plain.mc"));
}

TEST_F(StateFiles, AGamesStatesInSlotOrder) {
    // Also 32 hexadecimal digits, so only knowing the game's own hash can tell this state from the
    // game's.
    const std::string other = "ffffffffffffffffffffffffffffffff";
    write(std::string("emu/mcs/test.") + kTestMd5 + ".mc0", "state 0");
    write("emu/mcs/test.mc2", "state 2, saved without the hash");
    write(std::string("emu/mcs/test.") + kTestMd5 + ".mc2", "state 2 with the hash");
    write(std::string("emu/mcs/test.") + kTestMd5 + ".mca", "automatic");
    write("emu/mcs/test." + other + ".mc5", "another game's state of the same name");
    write(std::string("emu/mcs/other.") + kTestMd5 + ".mc1", "another file's state");
    // A folder with a fitting name for slot 7, which must not be listed as a state with or without
    // the hash.
    g_mkdir_with_parents(path(std::string("emu/mcs/test.") + kTestMd5 + ".mc7").c_str(), 0700);
    StateNaming naming{path("emu"), "", "", ""};
    const std::string game = path("games/test.nes");

    std::vector<SaveStateFile> known = find_save_states(naming, game.c_str(), kTestMd5);
    // Slots 0, 2 and the automatic one. Slot 2 has two files but is listed once, and the automatic
    // state comes after the numbered slots.
    ASSERT_EQ(known.size(), 3u);
    EXPECT_EQ(known[0].slot, 0);
    EXPECT_EQ(known[1].slot, 2);
    EXPECT_EQ(known[1].path, path("emu/mcs/test.mc2")); // the emulator's first try
    EXPECT_EQ(known[2].slot, kAutoStateSlot);
    EXPECT_GT(known[0].modified, 0);

    // Without the hash, any 32 hexadecimal digits.
    std::vector<SaveStateFile> unknown = find_save_states(naming, game.c_str(), "");
    std::vector<int> slots;
    for (const SaveStateFile& file : unknown)
        slots.push_back(file.slot);
    // Slot 5 joins the list because its hash can no longer be told from the game's own.
    EXPECT_EQ(slots, (std::vector<int>{0, 2, 5, kAutoStateSlot}));

    // A states folder that does not exist gives an empty list, as for a game that was never saved.
    StateNaming nowhere{path("nothing"), "", "", ""};
    EXPECT_TRUE(find_save_states(nowhere, game.c_str(), "").empty());
}

} // namespace
