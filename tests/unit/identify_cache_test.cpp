// The identification cache: what it keeps, when an entry holds, and every cache that is not
// trusted; and the search's folding.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "library/identify_cache.h"
#include "library/search_text.h"
#include "temp_dir.h"

namespace {

// Checks that a saved cache reads back field by field, that altered or cut text is refused whole,
// and that an entry answers only while its file is unchanged. The cache built here, with a plain
// file, a ZIP and a CUE sheet, is the base of the first two: one saves and loads it, the other
// makes its bad texts mostly by editing the good one, then gives each to the parser and to the
// file loader. Entries are tested against real files in a temporary folder. The search test at the
// end stands apart and needs no cache.
IdentifyCache sample_cache(const std::string& root) {
    IdentifyCache cache;
    // The line break inside has to be escaped, or the signature would end early when read.
    cache.dat_signature = root + "/dat\nnes.xml 921 1700000000000000";
    CachedFile plain;
    plain.size = 40976;
    plain.mtime = 1700000000123456;
    plain.digest.kind = DigestKind::plain;
    plain.digest.complete = true;
    Probe whole;
    whole.size = 40976;
    whole.crc = 0x0badf00d;
    whole.has_sha1 = true;
    // Different bytes, up to 19 * 13 = 247, so a lost or swapped one shows.
    for (size_t i = 0; i < whole.sha1.size(); ++i)
        whole.sha1[i] = uint8_t(i * 13);
    // The same file without a 16-byte header, 40976 - 16 = 40960: one file may carry several
    // probes.
    Probe bare = whole;
    bare.size = 40960;
    bare.crc = 0x5872a090;
    plain.digest.probes = {whole, bare};
    // The tab and the backslash in the name would break the fields if they were not escaped.
    plain.match = {MatchStatus::identified, "Игра\t(Россия)\\", "Nintendo - NES",
                   "0123456789abcdef0123456789abcdef01234567"};
    // Names with every character the form escapes.
    cache.files[root + "/roms/a\tb\nc\\d\r.nes"] = plain;

    CachedFile zip;
    zip.size = 726;
    // A time before the epoch has to keep its sign.
    zip.mtime = -5;
    zip.digest.kind = DigestKind::zip;
    zip.digest.complete = true;
    Probe member;
    member.size = 1;
    member.crc = 0;
    member.name = "readme.txt";
    zip.digest.probes = {member};
    // An empty SHA-1 as the last field must come back empty and not spoil the line.
    zip.match = {MatchStatus::mismatch, "Beta", "S", ""};
    cache.files[root + "/roms/b.zip"] = zip;

    CachedFile cue;
    cue.size = 40;
    cue.mtime = 7;
    cue.digest.kind = DigestKind::cue;
    cue.digest.complete = true;
    // A track has its own size and time, apart from those of the sheet.
    cue.digest.tracks = {{root + "/disc/one.bin", 23520, 99, 0x12345678}};
    cache.files[root + "/disc/a.cue"] = cue;
    return cache;
}

void expect_same(const IdentifyCache& a, const IdentifyCache& b) {
    EXPECT_EQ(a.dat_signature, b.dat_signature);
    // With equal sizes, finding each path of `a` in `b` is enough to show that both hold the same
    // files. A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(a.files.size(), b.files.size());
    for (const auto& [path, entry] : a.files) {
        auto it = b.files.find(path);
        ASSERT_NE(it, b.files.end()) << path;
        const CachedFile& other = it->second;
        EXPECT_EQ(entry.size, other.size);
        EXPECT_EQ(entry.mtime, other.mtime);
        EXPECT_EQ(entry.digest.kind, other.digest.kind);
        EXPECT_EQ(entry.match.status, other.match.status);
        EXPECT_EQ(entry.match.game, other.match.game);
        EXPECT_EQ(entry.match.system, other.match.system);
        EXPECT_EQ(entry.match.sha1, other.match.sha1);
        // Checked before the loop, which uses one index for both lists.
        ASSERT_EQ(entry.digest.probes.size(), other.digest.probes.size());
        for (size_t i = 0; i < entry.digest.probes.size(); ++i) {
            const Probe& p = entry.digest.probes[i];
            const Probe& q = other.digest.probes[i];
            EXPECT_EQ(p.size, q.size);
            EXPECT_EQ(p.crc, q.crc);
            EXPECT_EQ(p.has_sha1, q.has_sha1);
            // The bytes mean something only when the flag is set.
            if (p.has_sha1) {
                EXPECT_EQ(p.sha1, q.sha1);
            }
            EXPECT_EQ(p.name, q.name);
        }
        ASSERT_EQ(entry.digest.tracks.size(), other.digest.tracks.size());
        for (size_t i = 0; i < entry.digest.tracks.size(); ++i) {
            EXPECT_EQ(entry.digest.tracks[i].path, other.digest.tracks[i].path);
            EXPECT_EQ(entry.digest.tracks[i].size, other.digest.tracks[i].size);
            EXPECT_EQ(entry.digest.tracks[i].mtime, other.digest.tracks[i].mtime);
            EXPECT_EQ(entry.digest.tracks[i].crc, other.digest.tracks[i].crc);
        }
    }
}

// A cache's text with `from` replaced by `to` and its end line made again, so that the change
// alone is what its reader can object to.
std::string changed_and_sealed(const std::string& text, const std::string& from,
                               const std::string& to) {
    // The last match is taken, as a name in the body could hold the same letters.
    const size_t end = text.rfind("end\t");
    std::string body = text.substr(0, end);
    const size_t at = body.find(from);
    if (at == std::string::npos)
        return "";
    // Only the first match is replaced.
    body.replace(at, from.size(), to);
    // The number between the two tabs after "end", where 4 skips "end" and its tab. It is carried
    // over as it stands, so an edit must not change how many files the text lists.
    const std::string count = text.substr(end + 4, text.find('\t', end + 4) - end - 4);
    // The checksum covers everything in front of the end line, and not that line itself.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    g_autofree gchar* line = g_strdup_printf("end\t%s\t%08lx\n", count.c_str(), crc);
    return body + line;
}

class IdentifyCacheFile : public TempDir {};

TEST_F(IdentifyCacheFile, SavedCacheReadsBackWhole) {
    IdentifyCache cache = sample_cache(root_);
    // The folders are not there yet; the save makes them.
    std::string file = path("cache/rovena/identify.cache");
    ASSERT_TRUE(save_identify_cache(file.c_str(), cache, nullptr));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    IdentifyCache back;
    ASSERT_TRUE(load_identify_cache(file.c_str(), back));
    expect_same(cache, back);
}

TEST_F(IdentifyCacheFile, UntrustedCachesReadEmpty) {
    const std::string good = identify_cache_text(sample_cache(root_));
    IdentifyCache check;
    // The text must be good before any change, or the refusals below would prove nothing.
    ASSERT_TRUE(parse_identify_cache(good.data(), good.size(), check));

    // Sealed again, a change of nothing still reads.
    const std::string resealed = changed_and_sealed(good, "dats", "dats");
    ASSERT_TRUE(parse_identify_cache(resealed.data(), resealed.size(), check));
    // The first cache form kept no SHA-1: it is dropped, and rebuilt by its reader.
    const std::string older = changed_and_sealed(good, "cache\t2\n", "cache\t1\n");
    // The form in use is 2, so its neighbours on both sides are tried.
    const std::string newer = changed_and_sealed(good, "cache\t2\n", "cache\t3\n");
    // Cuts the SHA-1 from 40 digits to 16. The tab and line break around it tie the match to the
    // last field of a line.
    const std::string bad_sha1 = changed_and_sealed(
        good, "\t0123456789abcdef0123456789abcdef01234567\n", "\t0123456789abcdef\n");
    std::string foreign = "[Settings]\nkey=value\n";
    std::string flipped = good;
    // The length stays the same and the end line is not made again, so the checksum is what gives
    // the change away.
    flipped[flipped.find("Nintendo")] = 'n';
    std::string no_end = good.substr(0, good.rfind("end\t"));
    std::string bad_count = good;
    // The body and its checksum still agree; only the count, 2 for three files, is wrong.
    bad_count.replace(bad_count.rfind("end\t3\t"), 6, "end\t2\t");
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"older version", older},
        {"newer version", newer},
        {"a SHA-1 that is not one", bad_sha1},
        {"foreign", foreign},
        {"one byte changed", flipped},
        {"cut before its end line", no_end},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"wrong count", bad_count},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        IdentifyCache cache;
        // Filled beforehand to show that a refusal also clears what the caller's cache held.
        cache.dat_signature = "left over";
        EXPECT_FALSE(parse_identify_cache(c.text.data(), c.text.size(), cache)) << c.what;
        EXPECT_TRUE(cache.files.empty()) << c.what;
        EXPECT_TRUE(cache.dat_signature.empty()) << c.what;
        write("c", c.text);
        // The same text by way of a file: the loader has to refuse what the parser does.
        EXPECT_FALSE(load_identify_cache(path("c").c_str(), cache)) << c.what;
    }

    // A link to a good cache elsewhere is not followed.
    write("elsewhere", good);
    ASSERT_EQ(symlink(path("elsewhere").c_str(), path("link").c_str()), 0);
    IdentifyCache cache;
    // The target itself loads, so the refusal below is due to the link and not to the content.
    EXPECT_TRUE(load_identify_cache(path("elsewhere").c_str(), cache));
    EXPECT_FALSE(load_identify_cache(path("link").c_str(), cache));
    // The load before had filled this cache; the failed one leaves it empty.
    EXPECT_TRUE(cache.files.empty());
    // Nor a folder or a FIFO (which would block the reader).
    g_mkdir_with_parents(path("folder").c_str(), 0700);
    EXPECT_FALSE(load_identify_cache(path("folder").c_str(), cache));
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(load_identify_cache(path("fifo").c_str(), cache));
    EXPECT_FALSE(load_identify_cache(path("missing").c_str(), cache));
}

TEST_F(IdentifyCacheFile, EntriesHoldWhileTheFileIsUnchanged) {
    write("roms/a.nes", "abc");
    write("disc/one.bin", "track");
    write("disc/a.cue", "FILE \"one.bin\" BINARY\n");
    uint64_t size = 0, cue_size = 0;
    int64_t mtime = 0, cue_mtime = 0;
    // Size and time come from the files on disk, and the entries made below repeat them.
    ASSERT_TRUE(file_size_and_time(path("roms/a.nes").c_str(), &size, &mtime));
    ASSERT_TRUE(file_size_and_time(path("disc/a.cue").c_str(), &cue_size, &cue_mtime));
    EXPECT_EQ(size, 3u);

    IdentifyCache cache;
    CachedFile entry;
    entry.size = size;
    entry.mtime = mtime;
    entry.digest.complete = true;
    cache.files[path("roms/a.nes")] = entry;
    CachedFile cue;
    cue.size = cue_size;
    cue.mtime = cue_mtime;
    cue.digest.kind = DigestKind::cue;
    cue.digest.complete = true;
    // Digesting the real sheet gives the track the size and time it has now.
    cue.digest.tracks = digest_file(path("disc/a.cue").c_str()).tracks;
    ASSERT_EQ(cue.digest.tracks.size(), 1u);
    cache.files[path("disc/a.cue")] = cue;

    EXPECT_NE(cached_file(cache, path("roms/a.nes"), size, mtime), nullptr);
    // Size and time must both be equal; a difference of one in either is enough to drop the entry.
    EXPECT_EQ(cached_file(cache, path("roms/a.nes"), size + 1, mtime), nullptr);
    EXPECT_EQ(cached_file(cache, path("roms/a.nes"), size, mtime + 1), nullptr);
    EXPECT_EQ(cached_file(cache, path("roms/b.nes"), size, mtime), nullptr);
    EXPECT_NE(cached_file(cache, path("disc/a.cue"), cue_size, cue_mtime), nullptr);
    // A track changed under an unchanged sheet.
    write("disc/one.bin", "track, longer");
    // The sheet's own size and time are passed unchanged, so the track decides: it grew from 5
    // bytes to 13.
    EXPECT_EQ(cached_file(cache, path("disc/a.cue"), cue_size, cue_mtime), nullptr);
    unlink(path("disc/one.bin").c_str());
    // A track that is gone counts as changed.
    EXPECT_EQ(cached_file(cache, path("disc/a.cue"), cue_size, cue_mtime), nullptr);
}

TEST(SearchFold, CaseAndFormFoldInEveryScript) {
    struct Case {
        const char* haystack;
        const char* needle;
        bool found;
    } cases[] = {
        {"Super Mario Bros. (World).nes", "mario", true},
        {"Super Mario Bros. (World).nes", "MARIO", true},
        {"Танчики (Россия).nes", "ТАНЧ", true},
        {"ТАНЧИКИ.nes", "танч", true},
        {"Ёжик.nes", "ёж", true},
        {"Ёжик.nes", "еж", false},
        {"Straße.nes", "STRASSE", true},
        // Composed and decomposed forms are one text.
        {"Pok\xc3\xa9mon.gb", "pokE\xcc\x81", true},
        {"ＡＢＣ.nes", "abc", true},
        {"anything", "", true},
        {"abc", "abd", false},
        // Bytes that are not UTF-8 never stop the search.
        {"bad\xff name.nes", "name", true},
    };
    // Both sides are folded before the search. The sharp s becomes ss, so STRASSE is found, and
    // full-width letters match plain ones. Marks are kept, so ё is not е. An e with an acute
    // accent matches an E followed by a combining accent, and an empty needle is found in any
    // text.
    for (const Case& c : cases) {
        g_autofree gchar* haystack = search_fold(c.haystack);
        g_autofree gchar* needle = search_fold(c.needle);
        EXPECT_EQ(search_contains(haystack, needle), c.found) << c.haystack << " / " << c.needle;
        // The folded text is valid UTF-8 even when the name has a byte such as 0xff.
        EXPECT_TRUE(g_utf8_validate(haystack, -1, nullptr));
    }
}

} // namespace
