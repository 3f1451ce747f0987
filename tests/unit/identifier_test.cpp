// The identification worker: results reach the main loop, the cache spares a restart every
// read, other DAT files re-match what is kept without reading, and a faulty cache is rebuilt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "byte_pattern.h"
#include "library/identifier.h"
#include "temp_dir.h"

namespace {

class IdentifierTest : public TempDir {
  protected:
    void SetUp() override {
        TempDir::SetUp();
        context_ = g_main_context_new();
        g_mkdir_with_parents(path("dat").c_str(), 0700);
        // Alpha Quest (USA) as make_fixtures.py writes it: 40960 bytes of pattern 1.
        write("dat/nes.xml",
              "<datafile><header><name>Nintendo - Nintendo Entertainment System</name></header>"
              "<game name=\"Alpha Quest (USA)\"><rom name=\"Alpha Quest (USA).nes\" size=\"40960\" "
              "crc=\"5872A090\"/></game></datafile>");
        write("roms/alpha.nes", pattern(40960, 1));
        write("roms/other.nes", pattern(4096, 2));
    }
    void TearDown() override {
        g_main_context_unref(context_);
        TempDir::TearDown();
    }

    // Runs one identification to its end; the match of each path.
    std::map<std::string, GameMatch> identify(const std::vector<std::string>& names) {
        struct Seen {
            bool delivered = false;
        } seen;
        std::map<std::string, GameMatch> found;
        {
            Identifier identifier(
                path("cache/identify.cache"), context_,
                [](void* data) { static_cast<Seen*>(data)->delivered = true; }, &seen);
            std::vector<IdentifyItem> paths;
            for (size_t i = 0; i < names.size(); ++i)
                paths.emplace_back(path(names[i]), uint32_t(i));
            identifier.request(path("dat"), paths);
            gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
            while (g_get_monotonic_time() < deadline) {
                g_main_context_iteration(context_, FALSE);
                if (seen.delivered) {
                    seen.delivered = false;
                    for (IdentifyResult& r : identifier.take_results()) {
                        EXPECT_EQ(path(names.at(r.tag)), r.path);
                        found[r.path.substr(root_.size() + 1)] = r.match;
                    }
                    if (!identifier.busy() && found.size() == names.size())
                        break;
                }
                g_usleep(1000);
            }
        }
        // The end of the worker wrote the cache; a late delivery is never run.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        return found;
    }

    // Changes a file's content but not its size nor time: only a reader would notice.
    void alter_keeping_time(const std::string& relative, const std::string& content) {
        struct stat st;
        ASSERT_EQ(stat(path(relative).c_str(), &st), 0);
        write(relative, content);
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path(relative).c_str(), times, 0), 0);
    }

    GMainContext* context_ = nullptr;
};

TEST_F(IdentifierTest, ResultsThenARestartFromTheCache) {
    auto first = identify({"roms/alpha.nes", "roms/other.nes", "roms/gone.nes"});
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first["roms/alpha.nes"].status, MatchStatus::identified);
    EXPECT_EQ(first["roms/alpha.nes"].game, "Alpha Quest (USA)");
    EXPECT_EQ(first["roms/alpha.nes"].system, "Nintendo - Nintendo Entertainment System");
    // The DAT has no SHA-1: the one read names the content.
    const std::string alpha = pattern(40960, 1);
    g_autofree gchar* alpha_sha1 = g_compute_checksum_for_data(
        G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(alpha.data()), alpha.size());
    EXPECT_EQ(first["roms/alpha.nes"].sha1, alpha_sha1);
    EXPECT_EQ(first["roms/other.nes"].sha1, "");
    EXPECT_EQ(first["roms/other.nes"].status, MatchStatus::unknown);
    EXPECT_EQ(first["roms/gone.nes"].status, MatchStatus::unknown);
    struct stat st;
    ASSERT_EQ(stat(path("cache/identify.cache").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A restart answers from the cache: the altered content is never read.
    alter_keeping_time("roms/alpha.nes", pattern(40960, 3));
    auto again = identify({"roms/alpha.nes"});
    EXPECT_EQ(again["roms/alpha.nes"].game, "Alpha Quest (USA)");
    EXPECT_EQ(again["roms/alpha.nes"].sha1, alpha_sha1);

    // A new time is a new file.
    write("roms/alpha.nes", pattern(40960, 3) + "x");
    auto changed = identify({"roms/alpha.nes"});
    EXPECT_EQ(changed["roms/alpha.nes"].status, MatchStatus::unknown);
}

TEST_F(IdentifierTest, OtherDatFilesMatchTheKeptChecksumsAgain) {
    ASSERT_EQ(identify({"roms/alpha.nes"})["roms/alpha.nes"].game, "Alpha Quest (USA)");
    alter_keeping_time("roms/alpha.nes", pattern(40960, 3));
    // The same checksums under another name, in a DAT of the other form.
    write("dat/more.dat", "clrmamepro ( name \"Famicom\" )\n");
    write("dat/nes.xml", "game ( name \"Alpha Quest (Japan)\" rom ( name \"a.nes\" size 40960 "
                         "crc 5872a090 ) )\n");
    auto renamed = identify({"roms/alpha.nes"});
    EXPECT_EQ(renamed["roms/alpha.nes"].game, "Alpha Quest (Japan)");
    // Without any DAT nothing is identified, and nothing read.
    unlink(path("dat/nes.xml").c_str());
    unlink(path("dat/more.dat").c_str());
    EXPECT_EQ(identify({"roms/alpha.nes"})["roms/alpha.nes"].status, MatchStatus::unknown);
}

TEST_F(IdentifierTest, EveryPathAskedOrAddedIsAnsweredOnce) {
    Identifier identifier(
        path("cache/identify.cache"), context_, [](void*) {}, nullptr);
    constexpr uint32_t kAsked = 300, kAdded = 20;
    for (uint32_t i = 0; i < kAsked + kAdded; ++i)
        write("roms/" + std::to_string(i) + ".nes", pattern(64 + i, 1));
    // An earlier request is replaced whole, paths waiting included.
    identifier.request(path("dat"), {IdentifyItem(path("roms/0.nes"), 9999)});
    std::vector<IdentifyItem> asked;
    for (uint32_t i = 0; i < kAsked; ++i)
        asked.emplace_back(path("roms/" + std::to_string(i) + ".nes"), i);
    identifier.request(path("dat"), std::move(asked));
    for (uint32_t i = kAsked; i < kAsked + kAdded; i += 5) {
        std::vector<IdentifyItem> added;
        for (uint32_t j = i; j < i + 5; ++j)
            added.emplace_back(path("roms/" + std::to_string(j) + ".nes"), j);
        identifier.add(std::move(added));
    }
    std::vector<int> answered(kAsked + kAdded, 0);
    size_t count = 0;
    gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline && (identifier.busy() || count < answered.size())) {
        for (IdentifyResult& r : identifier.take_results()) {
            ASSERT_LT(r.tag, answered.size());
            EXPECT_EQ(r.path, path("roms/" + std::to_string(r.tag) + ".nes"));
            ++answered[r.tag];
            ++count;
        }
        g_usleep(1000);
    }
    for (IdentifyResult& r : identifier.take_results())
        ADD_FAILURE() << "answered again: " << r.path;
    for (uint32_t i = 0; i < answered.size(); ++i)
        EXPECT_EQ(answered[i], 1) << i;
}

TEST_F(IdentifierTest, AFaultyCacheIsRebuilt) {
    write("cache/identify.cache", "rovena-identify-cache\t1\ndats\tx\nF\tgarbage\n");
    auto found = identify({"roms/alpha.nes"});
    EXPECT_EQ(found["roms/alpha.nes"].game, "Alpha Quest (USA)");
    IdentifyCache cache;
    ASSERT_TRUE(load_identify_cache(path("cache/identify.cache").c_str(), cache));
    ASSERT_EQ(cache.files.size(), 1u);
    EXPECT_EQ(cache.files.begin()->second.match.game, "Alpha Quest (USA)");
}

} // namespace
