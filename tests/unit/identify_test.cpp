// Game identification: the two DAT forms, matching of plain files (with and without their
// headers), ZIP, gzip and CUE sets against small databases of our own, and the status texts.
// The fixtures of tests/fixtures/dat/ come from make_fixtures.py there, which writes the same
// generated contents as pattern() below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "byte_pattern.h"
#include "library/game_db.h"
#include "library/identify.h"
#include "temp_dir.h"

namespace {

std::string fixture(const char* name) {
    return std::string(FIXTURE_DIR) + "/dat/" + name;
}

std::string read_fixture(const char* name) {
    gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(fixture(name).c_str(), &text, &length, nullptr))
        return "";
    std::string out(text, length);
    g_free(text);
    return out;
}

std::string sha1_of(const std::string& content) {
    g_autofree gchar* sum = g_compute_checksum_for_data(
        G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(content.data()), content.size());
    return sum;
}

const char kNesSystem[] = "Nintendo - Nintendo Entertainment System (Headerless) (20240101-000000)";

struct MatchCase {
    const char* file;
    MatchStatus status;
    const char* game;
    std::string sha1;
};

class Identify : public TempDir {
  protected:
    void SetUp() override {
        TempDir::SetUp();
        g_mkdir_with_parents(path("dat").c_str(), 0700);
        copy("nes.xml", "dat/nes.xml");
        copy("psx.dat", "dat/psx.dat");
        ASSERT_EQ(load_dat_folder(path("dat").c_str(), db_), 2u);
    }
    void copy(const char* name, const std::string& to) { write(to, read_fixture(name)); }
    GameMatch match_file(const std::string& relative) {
        std::string file = path(relative);
        FileDigest digest = digest_file(file.c_str());
        const char* slash = strrchr(file.c_str(), '/');
        return match_digest(db_, slash + 1, digest);
    }

    // Each file of the folder matched as its row says: status, game and SHA-1.
    template <size_t N>
    void expect_matches(const std::string& folder, const MatchCase (&cases)[N]) {
        for (const MatchCase& c : cases) {
            GameMatch match = match_file(folder + "/" + c.file);
            EXPECT_EQ(match.status, c.status) << c.file;
            EXPECT_EQ(match.game, c.game) << c.file;
            EXPECT_EQ(match.sha1, c.sha1) << c.file;
        }
    }

    GameDatabase db_;
};

TEST(DatReader, ReadsBothFormsWithTheirSystems) {
    GameDatabase db;
    std::string error;
    std::string xml = read_fixture("nes.xml");
    ASSERT_TRUE(read_dat_text(db, xml.data(), xml.size(), "nes", &error)) << error;
    std::string text = read_fixture("psx.dat");
    ASSERT_TRUE(read_dat_text(db, text.data(), text.size(), "psx", &error)) << error;
    finish_game_database(db);
    ASSERT_EQ(db.systems.size(), 2u);
    EXPECT_EQ(db.systems[0], kNesSystem);
    EXPECT_EQ(db.systems[1], "Sony - PlayStation");
    ASSERT_EQ(db.games.size(), 7u);
    EXPECT_EQ(db.games[1].name, "Бета Гонки (Россия)");
    EXPECT_EQ(db.games[4].name, "Gamma Disc (Japan)");
    EXPECT_EQ(db.games[4].system, 1u);
    EXPECT_EQ(db.games[4].rom_count, 3u);
    const DatRom& track = db.roms[db.games[4].first_rom + 1];
    EXPECT_EQ(track.name, "Gamma Disc (Japan) (Track 1).bin");
    EXPECT_EQ(track.size, 23520u);
    EXPECT_TRUE(track.has_crc);
    EXPECT_TRUE(track.has_sha1);
    // A lower-case CRC reads as the same number; a row without checksums is in no CRC index.
    EXPECT_EQ(db.roms[1].crc, 0x67c5afe3u);
    EXPECT_FALSE(db.roms[3].has_crc);
    EXPECT_EQ(db.by_crc.size(), db.roms.size() - 1);
}

TEST(DatReader, FaultsKeepTheGamesBeforeThem) {
    struct Case {
        const char* text;
        bool ok;
        size_t games;
        const char* system;
    } cases[] = {
        // Cut off inside the second game: the first is kept.
        {"<datafile><header><name>S</name></header><game name=\"A\"><rom name=\"a\" size=\"1\" "
         "crc=\"00000001\"/></game><game name=\"B\"><rom name=\"b\" size=\"2\"",
         false, 1, "S"},
        {"clrmamepro ( name \"S\" )\ngame ( name \"A\" rom ( name a size 1 crc 1 ) )\ngame ( name "
         "\"B\" rom ( name b size 2 crc 2 ",
         false, 1, "S"},
        // Not XML nor text of the form: nothing.
        {"<<<>>>", false, 0, nullptr},
        {")))", false, 0, nullptr},
        {"", false, 0, nullptr},
        // No header: the games carry the fallback name.
        {"game ( name \"A\" rom ( name a size 1 crc 1 ) )", true, 1, "fallback"},
        // A game without ROMs, and a ROM outside any game, add nothing.
        {"game ( name \"A\" )\nrom ( name a size 1 crc 1 )", true, 0, nullptr},
        // Unknown blocks and fields, nested, are skipped.
        {"clrmamepro ( name \"S\" extra ( a b ) )\ngame ( name \"A\" disk ( name x ) release ( "
         "region EUR ) rom ( name a size 1 crc 1 status verified ) )",
         true, 1, "S"},
        // A MAME-style XML set.
        {"<?xml version=\"1.0\"?><mame><machine name=\"m\"><rom name=\"m.bin\" size=\"4\" "
         "crc=\"deadbeef\"/></machine></mame>",
         true, 1, "fallback"},
    };
    for (const Case& c : cases) {
        GameDatabase db;
        EXPECT_EQ(read_dat_text(db, c.text, strlen(c.text), "fallback"), c.ok) << c.text;
        EXPECT_EQ(db.games.size(), c.games) << c.text;
        if (c.system != nullptr) {
            ASSERT_FALSE(db.systems.empty()) << c.text;
            EXPECT_EQ(db.systems[0], c.system) << c.text;
        }
    }
}

TEST(DatReader, PiecesOfAnyLengthReadAsTheWhole) {
    for (const char* name : {"nes.xml", "psx.dat"}) {
        std::string text = read_fixture(name);
        for (size_t piece : {size_t(1), size_t(3), size_t(64)}) {
            GameDatabase db;
            DatReader reader(db, "x");
            for (size_t at = 0; at < text.size(); at += piece)
                ASSERT_TRUE(reader.feed(text.data() + at, std::min(piece, text.size() - at)))
                    << name << " " << piece << ": " << reader.error();
            ASSERT_TRUE(reader.finish()) << name << " " << piece;
            EXPECT_EQ(reader.games_added(), name[0] == 'n' ? 4u : 3u) << name << " " << piece;
        }
    }
}

TEST(DatReader, NamesThatAreNotUtf8AreMadeValid) {
    const char text[] = "clrmamepro ( name \"S\xff\" )\ngame ( name \"Caf\xe9\" rom ( name "
                        "\"r\xe9.nes\" size 1 crc 1 ) )";
    GameDatabase db;
    ASSERT_TRUE(read_dat_text(db, text, sizeof text - 1, "x"));
    ASSERT_EQ(db.games.size(), 1u);
    EXPECT_TRUE(g_utf8_validate(db.games[0].name.c_str(), -1, nullptr));
    EXPECT_TRUE(g_utf8_validate(db.roms[0].name.c_str(), -1, nullptr));
    EXPECT_TRUE(g_utf8_validate(db.systems[0].c_str(), -1, nullptr));
}

TEST_F(Identify, MatchesFilesOfEveryKind) {
    const std::string alpha = pattern(40960, 1);
    write("roms/Alpha Quest (USA).nes", alpha);
    write("roms/alpha-headered.nes",
          std::string("NES\x1a\x02\x01", 6) + std::string(10, '\0') + alpha);
    write("roms/renamed.bin", alpha);
    write("roms/beta.nes", pattern(8192, 2));
    // A disc's track as a plain file, with and without an iNES header: its DAT row has no SHA-1,
    // so the one read names the content.
    const std::string lone = pattern(2352 * 4, 7);
    write("roms/lone.bin", lone);
    write("roms/lone-headered.nes",
          std::string("NES\x1a\x02\x01", 6) + std::string(10, '\0') + lone);
    // The right CRC and size, but the DAT's SHA-1 says another content.
    write("roms/Gamma (Japan).nes", pattern(16384, 3));
    write("roms/gamma-renamed.nes", pattern(16384, 3));
    // A bad dump under the DAT's own name.
    write("roms/Beta Racer (Europe).nes", pattern(8192, 8));
    write("roms/unknown.nes", pattern(1000, 9));
    write("roms/empty.nes", "");
    // A copier header on a SNES file, which the DAT leaves out.
    write("roms/epsilon.smc", std::string(512, '\0') + pattern(8192 * 4, 4));
    // The same 512 bytes on a file that takes no copier header is part of its content.
    write("roms/epsilon.nes", std::string(512, '\0') + pattern(8192 * 4, 4));
    write("roms/epsilon.sfc", pattern(8192 * 4, 4));
    copy("alpha.zip", "roms/alpha.zip");
    copy("alpha-encrypted.zip", "roms/alpha-encrypted.zip");
    copy("alpha-broken.zip", "roms/alpha-broken.zip");
    copy("beta-bad.zip", "roms/beta-bad.zip");
    copy("alpha.nes.gz", "roms/alpha.nes.gz");
    write("roms/fake.zip", "PK not really");
    write("roms/fake.gz", std::string("\x1f\x8b", 2));

    const std::string alpha_sha1 = sha1_of(alpha), snes_sha1 = sha1_of(pattern(8192 * 4, 4));
    const MatchCase cases[] = {
        {"Alpha Quest (USA).nes", MatchStatus::identified, "Alpha Quest (USA)", alpha_sha1},
        // The content the DAT names, without the header it leaves out.
        {"alpha-headered.nes", MatchStatus::identified, "Alpha Quest (USA)", alpha_sha1},
        {"renamed.bin", MatchStatus::identified, "Alpha Quest (USA)", alpha_sha1},
        {"beta.nes", MatchStatus::identified, "Бета Гонки (Россия)", sha1_of(pattern(8192, 2))},
        {"lone.bin", MatchStatus::identified, "Delta Disc (Europe)", sha1_of(lone)},
        {"lone-headered.nes", MatchStatus::identified, "Delta Disc (Europe)", sha1_of(lone)},
        {"Gamma (Japan).nes", MatchStatus::mismatch, "Gamma (Japan)", ""},
        {"gamma-renamed.nes", MatchStatus::unknown, "", ""},
        {"Beta Racer (Europe).nes", MatchStatus::mismatch, "Бета Гонки (Россия)", ""},
        {"unknown.nes", MatchStatus::unknown, "", ""},
        {"empty.nes", MatchStatus::unknown, "", ""},
        {"epsilon.smc", MatchStatus::identified, "Epsilon (USA)", snes_sha1},
        {"epsilon.nes", MatchStatus::unknown, "", ""},
        {"epsilon.sfc", MatchStatus::identified, "Epsilon (USA)", snes_sha1},
        // Archives match by CRC32 and size: the SHA-1 is the DAT's.
        {"alpha.zip", MatchStatus::identified, "Alpha Quest (USA)", alpha_sha1},
        {"alpha-encrypted.zip", MatchStatus::identified, "Alpha Quest (USA)", alpha_sha1},
        {"alpha-broken.zip", MatchStatus::unknown, "", ""},
        // A member under the DAT's name with other content.
        {"beta-bad.zip", MatchStatus::mismatch, "Бета Гонки (Россия)", ""},
        {"alpha.nes.gz", MatchStatus::identified, "Alpha Quest (USA)", alpha_sha1},
        {"fake.zip", MatchStatus::unknown, "", ""},
        {"fake.gz", MatchStatus::unknown, "", ""},
        {"missing.nes", MatchStatus::unknown, "", ""},
    };
    expect_matches("roms", cases);
    EXPECT_EQ(match_file("roms/beta.nes").system, kNesSystem);
    EXPECT_EQ(match_file("roms/epsilon.sfc").system, "Sony - PlayStation");
}

TEST_F(Identify, CueSheetsMatchWhenEveryTrackIsOneGames) {
    write("disc/one.bin", pattern(2352 * 10, 5));
    write("disc/two.bin", pattern(2352 * 6, 6));
    write("disc/lone.bin", pattern(2352 * 4, 7));
    write("disc/other.bin", pattern(2352 * 6, 10));
    write("disc/gamma.cue", "FILE \"one.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 "
                            "00:00:00\r\nFILE \"two.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n");
    // Unquoted names, and the same file named twice.
    write("disc/unquoted.cue", "FILE one.bin BINARY\nFILE two.bin BINARY\nFILE two.bin BINARY\n");
    write("disc/reversed.cue", "FILE \"two.bin\" BINARY\nFILE \"one.bin\" BINARY\n");
    // Part of the disc only.
    write("disc/partial.cue", "FILE \"one.bin\" BINARY\n");
    // One track of a game and one of another.
    write("disc/mixed.cue", "FILE \"lone.bin\" BINARY\nFILE \"other.bin\" BINARY\n");
    write("disc/delta.cue", "FILE \"lone.bin\" BINARY\nFILE \"two.bin\" BINARY\n");
    write("disc/missing.cue", "FILE \"one.bin\" BINARY\nFILE \"gone.bin\" BINARY\n");
    write("disc/self.cue", "FILE \"self.cue\" BINARY\n");
    write("disc/empty.cue", "REM nothing\n");
    write("disc/Gamma Disc (Japan).cue", "FILE \"other.bin\" BINARY\nFILE \"two.bin\" BINARY\n");
    // A disc is named by its first track's SHA-1 in the DAT, whatever order the sheet has.
    const std::string gamma_sha1 = sha1_of(pattern(2352 * 10, 5));
    const MatchCase cases[] = {
        {"gamma.cue", MatchStatus::identified, "Gamma Disc (Japan)", gamma_sha1},
        {"unquoted.cue", MatchStatus::identified, "Gamma Disc (Japan)", gamma_sha1},
        {"reversed.cue", MatchStatus::identified, "Gamma Disc (Japan)", gamma_sha1},
        {"partial.cue", MatchStatus::unknown, "", ""},
        {"mixed.cue", MatchStatus::unknown, "", ""},
        // Its DAT gives its tracks no SHA-1.
        {"delta.cue", MatchStatus::identified, "Delta Disc (Europe)", ""},
        {"missing.cue", MatchStatus::unknown, "", ""},
        {"self.cue", MatchStatus::unknown, "", ""},
        {"empty.cue", MatchStatus::unknown, "", ""},
        // A user's sheet named as the DAT's, over tracks that are not the game's.
        {"Gamma Disc (Japan).cue", MatchStatus::mismatch, "Gamma Disc (Japan)", ""},
    };
    expect_matches("disc", cases);
    FileDigest digest = digest_file(path("disc/gamma.cue").c_str());
    ASSERT_EQ(digest.tracks.size(), 2u);
    EXPECT_EQ(digest.tracks[0].path, path("disc/one.bin"));
}

TEST(IdentifyRules, CueTrackNames) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"FILE \"a b.bin\" BINARY\nFILE c d.bin BINARY\n", {"a b.bin", "c d.bin"}},
        {"  file \"x.bin\" binary\r\n\tFILE\t\"y.wav\"\tWAVE\r\n", {"x.bin", "y.wav"}},
        {"FILE \"unclosed BINARY\nFILE lonely\nFILEX \"z\" BINARY\nREM FILE \"r\" BINARY\n", {}},
        {"FILE \"\" BINARY\nFILE \"a\" BINARY\nFILE \"a\" BINARY", {"a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cue_track_names(c.text, strlen(c.text)), c.names) << c.text;
}

TEST(IdentifyRules, SkippedHeaders) {
    std::string ines = std::string("NES\x1a", 4) + std::string(60, '\0');
    std::string fds = std::string("FDS\x1a", 4) + std::string(60, '\0');
    std::string lynx = std::string("LYNX", 4) + std::string(60, '\0');
    std::string zeros(512, '\0');
    struct Case {
        const char* path;
        const std::string& head;
        uint64_t size;
        size_t header;
    } cases[] = {
        {"a.nes", ines, 40976, 16},
        {"a.bin", ines, 40976, 16},
        {"a.fds", fds, 65516, 16},
        {"a.lnx", lynx, 131136, 64},
        {"a.nes", ines, 16, 0},
        {"a.pce", zeros, 262656, 512},
        {"a.SMC", zeros, 524800, 512},
        {"a.pce", zeros, 262144, 0},
        {"a.nes", zeros, 262656, 0},
        {"a.sfc", zeros, 512, 0},
        {"a.sgx", zeros, 8192 + 512, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skipped_header_length(c.path, reinterpret_cast<const uint8_t*>(c.head.data()),
                                        c.head.size(), c.size),
                  c.header)
            << c.path << " " << c.size;
}

TEST(IdentifyRules, StatusTextsAndModules) {
    GameMatch match;
    EXPECT_EQ(match_status_text(match), "Не опознана");
    match = {MatchStatus::identified, "Alpha Quest (USA)",
             "Nintendo - Nintendo Entertainment System", std::string(40, 'a')};
    EXPECT_EQ(match_status_text(match),
              "Опознана: Alpha Quest (USA) (Nintendo - Nintendo Entertainment System)");
    match = {MatchStatus::mismatch, "Бета Гонки (Россия)", "x", ""};
    EXPECT_EQ(match_status_text(match), "Не совпадает с базой: Бета Гонки (Россия)");

    struct Case {
        const char* system;
        bool pce, snes;
        const char* module;
    } cases[] = {
        {kNesSystem, true, true, "nes"},
        {"Sony - PlayStation", true, true, "psx"},
        {"Sega - Saturn", true, true, "ss"},
        {"NEC - PC Engine CD - TurboGrafx-CD", true, true, "pce"},
        {"NEC - PC Engine - TurboGrafx-16 (20240101)", false, true, "pce_fast"},
        {"Nintendo - Super Nintendo Entertainment System (Combined)", true, true, "snes"},
        {"Nintendo - Super Nintendo Entertainment System", true, false, "snes_faust"},
        {"Nintendo - Game Boy Color (Parent-Clone)", true, true, "gb"},
        {"Nintendo - Nintendo 64", true, true, ""},
        {"", true, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(system_module(c.system, c.pce, c.snes), c.module) << c.system;
}

TEST_F(Identify, DatFolderSignatureFollowsItsFiles) {
    std::string before = dat_folder_signature(path("dat").c_str());
    EXPECT_EQ(before, dat_folder_signature(path("dat").c_str()));
    write("dat/readme.txt", "not a DAT");
    EXPECT_EQ(before, dat_folder_signature(path("dat").c_str()));
    write("dat/more.DAT", "game ( name \"A\" rom ( name a size 1 crc 1 ) )");
    std::string added = dat_folder_signature(path("dat").c_str());
    EXPECT_NE(before, added);
    write("dat/more.DAT", "game ( name \"B\" rom ( name bb size 2 crc 1 ) )");
    EXPECT_NE(added, dat_folder_signature(path("dat").c_str()));
    // A DAT that is not one is skipped; the others still count.
    write("dat/broken.xml", "<datafile><game name=");
    GameDatabase db;
    EXPECT_EQ(load_dat_folder(path("dat").c_str(), db), 3u);
    EXPECT_EQ(db.games.size(), 8u);
    // A DAT without a header name is named after its file.
    EXPECT_NE(std::find(db.systems.begin(), db.systems.end(), "more"), db.systems.end());
}

} // namespace
