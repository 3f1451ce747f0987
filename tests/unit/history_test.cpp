// The history of plays and the favourites: keys, changes, the file's text, bad files, and two
// front-ends saving one file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include <string>
#include <vector>

#include "library/history.h"
#include "temp_dir.h"

namespace {

// Exercises the play history at three levels: the keys that name a game, the store in memory, and
// the text and file that hold it. Most tests are tables in which each row fills a fresh store with
// starts, run times or marks and then looks a game up by its key. The file tests load, change and
// save stores over one path. There the order of calls matters, because a save joins the store's
// pending changes with what the file already has.
const char kSha1[] = "0123456789ABCDEF0123456789abcdef01234567";
// The key expected for kSha1: a prefix and the digits in lower case, so the letter case of a
// checksum can't split one game into two.
const char kSha1Lower[] = "sha1:0123456789abcdef0123456789abcdef01234567";

TEST(HistoryKey, ContentWhenIdentifiedElseThePath) {
    EXPECT_EQ(history_key(kSha1, "/games/a.nes"), kSha1Lower);
    // An empty SHA-1 and a null one both mean "not identified", and the path becomes the key.
    EXPECT_EQ(history_key("", "/games/a.nes"), "path:/games/a.nes");
    EXPECT_EQ(history_key(nullptr, "/games/a.nes"), "path:/games/a.nes");
    // 40 is the length of the system's name, written in front of it.
    EXPECT_EQ(history_game_key("Nintendo - Nintendo Entertainment System", "Zelda (Europe)"),
              "game:40:Nintendo - Nintendo Entertainment System/Zelda (Europe)");
    // Without the length both pairs would read A/B/C; with it they are 1:A/B/C and 3:A/B/C.
    EXPECT_NE(history_game_key("A", "B/C"), history_game_key("A/B", "C"));
}

// A sequence of launches: each row a start (with the key a game has then, and the keys it was
// kept under before) and its run time.
TEST(HistoryStore, LaunchesRenamesAndIdentification) {
    struct Launch {
        std::string key;
        const char* path;
        gint64 start;
        gint64 seconds;
        std::vector<std::string> old_keys;
    };
    struct Case {
        const char* what;
        std::vector<Launch> launches;
        std::string key; // of the game looked at afterwards
        gint64 plays, seconds, last_start;
        std::string path;
        // Entries left in the store at the end: tells a joined entry from one that stays beside
        // the new one.
        size_t games;
    };
    // With a SHA-1 given the path has no part in the key, so an empty one will do.
    const std::string sha1 = history_key(kSha1, "");
    const std::string entry = history_game_key("Sys", "Game");
    auto by_path = [](const char* path) { return history_key(nullptr, path); };
    // Joined entries add their plays and seconds, keep the latest start and take the path of the
    // newest call. In the row with an old path and the entry both, 30 + 5 + 10 gives 45 seconds
    // over 3 plays, and last_start stays 150 although the final launch says 120. In the row of a
    // file identified later no old keys are given: the start itself looks under the key of its
    // path.
    const std::vector<Case> cases = {
        {"one launch", {{sha1, "/g/a.nes", 100, 30, {}}}, kSha1Lower, 1, 30, 100, "/g/a.nes", 1},
        {"two launches add up",
         {{sha1, "/g/a.nes", 100, 30, {}}, {sha1, "/g/a.nes", 500, 100, {}}},
         kSha1Lower,
         2,
         130,
         500,
         "/g/a.nes",
         1},
        {"an identified file renamed keeps its history and takes the new path",
         {{sha1, "/g/a.nes", 100, 30, {}}, {sha1, "/other/b.nes", 200, 10, {}}},
         kSha1Lower,
         2,
         40,
         200,
         "/other/b.nes",
         1},
        {"a file not identified renamed is another game",
         {{by_path("/g/a.nes"), "/g/a.nes", 100, 30, {}},
          {by_path("/g/b.nes"), "/g/b.nes", 200, 10, {}}},
         "path:/g/b.nes",
         1,
         10,
         200,
         "/g/b.nes",
         2},
        {"a file identified later brings its earlier plays",
         {{by_path("/g/a.nes"), "/g/a.nes", 100, 30, {}}, {sha1, "/g/a.nes", 200, 10, {}}},
         kSha1Lower,
         2,
         40,
         200,
         "/g/a.nes",
         1},
        {"plays kept under the database entry join the SHA-1, from another path",
         {{entry, "/g/a.nes", 100, 30, {}},
          {sha1, "/g/b.nes", 200, 10, {entry, by_path("/g/b.nes")}}},
         kSha1Lower,
         2,
         40,
         200,
         "/g/b.nes",
         1},
        {"and those under an old path and the entry both",
         {{by_path("/g/old.nes"), "/g/old.nes", 100, 30, {}},
          {entry, "/g/a.nes", 150, 5, {}},
          {sha1, "/g/a.nes", 120, 10, {entry, by_path("/g/old.nes")}}},
         kSha1Lower,
         3,
         45,
         150,
         "/g/a.nes",
         1},
        {"an old key with nothing under it changes nothing",
         {{by_path("/g/x.nes"), "/g/x.nes", 100, 30, {}},
          {sha1, "/g/a.nes", 200, 10, {entry, by_path("/g/a.nes")}}},
         kSha1Lower,
         1,
         10,
         200,
         "/g/a.nes",
         2},
    };
    for (const Case& c : cases) {
        HistoryStore store;
        for (const Launch& launch : c.launches) {
            history_record_start(&store, launch.key, launch.path, launch.start, launch.old_keys);
            // Adds to the entry that the start has just made or joined; it is not another play.
            history_record_play_time(&store, launch.key, launch.seconds);
        }
        const GameHistory* game = history_find(store, c.key);
        // Stops here when the key is not found, as the lines below read through the pointer.
        ASSERT_NE(game, nullptr) << c.what;
        EXPECT_EQ(game->plays, c.plays) << c.what;
        EXPECT_EQ(game->play_seconds, c.seconds) << c.what;
        EXPECT_EQ(game->last_start, c.last_start) << c.what;
        EXPECT_EQ(game->path, c.path) << c.what;
        EXPECT_EQ(store.games.size(), c.games) << c.what;
        // What the store shows survives the file's text.
        std::string problem;
        // The text is made twice, once for its pointer and once for its length. Both temporaries
        // live until the call ends, so the pointer stays valid while it is parsed.
        std::vector<GameHistory> again = parse_history(
            format_history(store.games).c_str(), format_history(store.games).size(), &problem);
        EXPECT_EQ(problem, "") << c.what;
        ASSERT_EQ(again.size(), store.games.size()) << c.what;
        // Compared index by index, so the text has to keep the order of the games too.
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].key, store.games[i].key) << c.what;
            EXPECT_EQ(again[i].path, store.games[i].path) << c.what;
            EXPECT_EQ(again[i].plays, store.games[i].plays) << c.what;
            EXPECT_EQ(again[i].play_seconds, store.games[i].play_seconds) << c.what;
            EXPECT_EQ(again[i].last_start, store.games[i].last_start) << c.what;
        }
    }
}

// A star kept under an old key follows the game to its SHA-1 key, by a launch or by a mark.
TEST(HistoryStore, StarsUnderAnOldKeyJoinTheNewOne) {
    const std::string sha1 = history_key(kSha1, "");
    const std::string entry = history_game_key("Sys", "Game");
    struct Case {
        const char* what;
        bool launch;         // else the star is set again, to `favourite`
        bool favourite;      // what the new key holds afterwards
        gint64 since, plays; // of the new key's entry
    } cases[] = {
        {"a launch brings the star and its time", true, true, 10, 2},
        {"taking the star away leaves none under either key", false, false, 0, 1},
        {"marking again takes the new time", false, true, 50, 1},
    };
    for (const Case& c : cases) {
        HistoryStore store;
        // Every row begins with a star from time 10 and one play under the old key. A launch under
        // the new key makes that 2 plays and keeps the 10; a mark is no play, so the count stays
        // 1.
        history_set_favourite(&store, entry, "/g/a.nes", true, 10);
        history_record_start(&store, entry, "/g/a.nes", 20);
        if (c.launch)
            history_record_start(&store, sha1, "/g/b.nes", 30, {entry});
        else
            history_set_favourite(&store, sha1, "/g/b.nes", c.favourite, 50, {entry});
        // The old entry has to go, or the same game would be listed twice.
        EXPECT_EQ(history_find(store, entry), nullptr) << c.what;
        const GameHistory* game = history_find(store, sha1);
        ASSERT_NE(game, nullptr) << c.what;
        EXPECT_EQ(game->favourite, c.favourite) << c.what;
        // A game without a star has the time 0, not the time at which the star was taken away.
        EXPECT_EQ(game->favourite_since, c.since) << c.what;
        EXPECT_EQ(game->plays, c.plays) << c.what;
        EXPECT_EQ(game->path, "/g/b.nes") << c.what;
        EXPECT_EQ(history_favourites(store).size(), c.favourite ? 1u : 0u) << c.what;
    }
}

TEST(HistoryStore, RecentAreTheLastFiftyNewestFirstAndFavouritesNewestMarkedFirst) {
    HistoryStore store;
    // The start time equals the number, so of 60 games the newest 50 are 60 down to 11.
    for (int i = 1; i <= 60; ++i)
        history_record_start(&store, "path:/g/" + std::to_string(i), "/g/" + std::to_string(i), i);
    history_set_favourite(&store, "path:/g/3", "/g/3", true, 1000);
    // A mark alone makes an entry for a game that was never started, and keeps the path given with
    // it.
    history_set_favourite(&store, "path:/never/played", "/never/played", true, 2000);
    history_set_favourite(&store, "path:/g/7", "/g/7", true, 1500);
    // Taking the star away removes the game from the favourites, though its play stays in the
    // history.
    history_set_favourite(&store, "path:/g/7", "/g/7", false, 1600);

    std::vector<GameHistory> recent = history_recent(store);
    ASSERT_EQ(recent.size(), kRecentGames);
    EXPECT_EQ(recent.front().key, "path:/g/60");
    EXPECT_EQ(recent.back().key, "path:/g/11");

    std::vector<GameHistory> favourites = history_favourites(store);
    ASSERT_EQ(favourites.size(), 2u);
    // The order is that of marking, 2000 before 1000; when the games were last started doesn't
    // count.
    EXPECT_EQ(favourites[0].key, "path:/never/played");
    EXPECT_EQ(favourites[0].path, "/never/played");
    EXPECT_EQ(favourites[1].key, "path:/g/3");
}

TEST(HistoryStore, BoundedKeepingFavouritesAndTheLastStarted) {
    HistoryStore store;
    history_set_favourite(&store, "path:/fav", "/fav", true, 1);
    // Makes ten launches more than the limit, besides the favourite. Starts begin at 11, later
    // than the mark at 1, so by time alone the favourite would be the first to go.
    for (size_t i = 1; i <= kHistoryMaxGames + 10; ++i)
        history_record_start(&store, "path:/g/" + std::to_string(i), "", gint64(i) + 10);
    EXPECT_EQ(store.games.size(), kHistoryMaxGames);
    EXPECT_NE(history_find(store, "path:/fav"), nullptr);
    // The newest game must survive the trimming that its own start brings about.
    EXPECT_NE(history_find(store, "path:/g/" + std::to_string(kHistoryMaxGames + 10)), nullptr);
    EXPECT_EQ(history_find(store, "path:/g/1"), nullptr);
}

TEST(HistoryText, FilesThatAreNotOursAreDropped) {
    struct Case {
        const char* what;
        std::string text;
        size_t games;
        // Whether the parser reports a problem; it does so when it drops the whole text, not for
        // faults inside single groups.
        bool problem;
    };
    const std::string good = "[History]\nVersion=1\n\n[Game 1]\nKey=path:/a\nPlays=2\n";
    // The long text ends in a comment line of '#', so its length alone is the reason to refuse it.
    // In the last row group A has no key and is dropped, while B and C share one key and give a
    // single game, with no problem reported.
    const std::vector<Case> cases = {
        {"ours", good, 1, false},
        {"not a key file", "\x1f\x8b\x08 binary\n[[[", 0, true},
        {"no header", "[Game 1]\nKey=path:/a\nPlays=2\n", 0, true},
        {"a later version", "[History]\nVersion=2\n\n[Game 1]\nKey=path:/a\n", 0, true},
        {"a version that is no number", "[History]\nVersion=x\n", 0, true},
        {"too long", good + std::string(kHistoryMaxFileBytes, '#'), 0, true},
        {"groups without a key, duplicate keys, bad numbers",
         "[History]\nVersion=1\n[A]\nPlays=3\n[B]\nKey=path:/a\nPlays=-5\nPlayTime=zz\n"
         "LastStart=99999999999999999999\n[C]\nKey=path:/a\nPlays=7\n",
         1, false},
    };
    for (const Case& c : cases) {
        std::string problem;
        std::vector<GameHistory> games = parse_history(c.text.data(), c.text.size(), &problem);
        EXPECT_EQ(games.size(), c.games) << c.what;
        EXPECT_EQ(!problem.empty(), c.problem) << c.what << ": " << problem;
        for (const GameHistory& game : games) {
            // The numbers -5, zz and one too large for 64 bits must not come out negative.
            EXPECT_GE(game.plays, 0) << c.what;
            EXPECT_GE(game.play_seconds, 0) << c.what;
            EXPECT_GE(game.last_start, 0) << c.what;
        }
    }
}

TEST(HistoryText, AnyPathReadsBack) {
    HistoryStore store;
    // Holds bytes that are not UTF-8 and the characters a key file gives a meaning to: brackets,
    // ';', '#', '=' and a line break, which would end the value if written as it is.
    const std::string odd = std::string("/g/\xff\xfe name [1]; #=\n.nes");
    // With no SHA-1 the path is also the key, so both fields have to carry these bytes.
    history_record_start(&store, history_key("", odd.c_str()), odd, 5);
    std::string text = format_history(store.games);
    std::string problem;
    std::vector<GameHistory> again = parse_history(text.data(), text.size(), &problem);
    ASSERT_EQ(again.size(), 1u) << problem;
    EXPECT_EQ(again[0].path, odd);
    EXPECT_EQ(again[0].key, "path:" + odd);
}

class HistoryFile : public TempDir {};

TEST_F(HistoryFile, TwoFrontEndsPlayingAtOnceBothCount) {
    // Nothing here makes these folders: the loads find no file, and the first save has to create
    // the path.
    const std::string file = path("data/rovena/history.ini");
    HistoryStore first = load_history(file.c_str());
    // Loaded before either store saves, so neither knows of the other's play.
    HistoryStore second = load_history(file.c_str());
    const std::string key = history_key(kSha1, "/g/a.nes");
    history_record_start(&first, key, "/g/a.nes", 100);
    history_record_start(&second, key, "/g/a.nes", 120);
    history_set_favourite(&second, "path:/g/b.nes", "/g/b.nes", true, 130);
    GError* error = nullptr;
    ASSERT_TRUE(save_history(&first, file.c_str(), &error));
    history_record_play_time(&first, key, 60);
    // The start went out with the save before; this one adds only the 60 seconds and must not
    // count the play again.
    ASSERT_TRUE(save_history(&first, file.c_str(), &error));
    // Written over the file as a whole, this store would lose the first one's play. Only its
    // pending start and star are added to what the file holds now, which gives 2 plays.
    ASSERT_TRUE(save_history(&second, file.c_str(), &error));
    history_record_play_time(&second, key, 90);
    ASSERT_TRUE(save_history(&second, file.c_str(), &error));
    // Changes that were saved leave the pending list, or the next save would apply them twice.
    EXPECT_TRUE(second.pending.empty());

    HistoryStore later = load_history(file.c_str());
    const GameHistory* game = history_find(later, key);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->plays, 2);
    // 60 seconds from the first store and 90 from the second.
    EXPECT_EQ(game->play_seconds, 150);
    EXPECT_EQ(game->last_start, 120);
    ASSERT_NE(history_find(later, "path:/g/b.nes"), nullptr);
    EXPECT_TRUE(history_find(later, "path:/g/b.nes")->favourite);
    // The first one sees the other's plays after its next save.
    history_record_play_time(&first, key, 0);
    ASSERT_TRUE(save_history(&first, file.c_str(), &error));
    // Its own record had one play; the save also brings the joined games back into the store.
    EXPECT_EQ(history_find(first, key)->plays, 2);

    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask leaves out the file type; the owner alone may read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(HistoryFile, ABadFileIsDroppedAndReplacedByTheNextSave) {
    // The length is given because the text starts with zero bytes, at which a plain C string would
    // end.
    write("history.ini", std::string("\0\0\0garbage", 10));
    const std::string file = path("history.ini");
    HistoryStore store = load_history(file.c_str());
    EXPECT_TRUE(store.games.empty());
    history_record_start(&store, "path:/a", "/a", 10);
    ASSERT_TRUE(save_history(&store, file.c_str(), nullptr));
    HistoryStore again = load_history(file.c_str());
    // The save joins nothing from the bad file: the new game is the only one.
    ASSERT_EQ(again.games.size(), 1u);
    EXPECT_EQ(again.games[0].plays, 1);
}

TEST_F(HistoryFile, AFailedSaveKeepsTheChangesPending) {
    // A plain file where a folder is needed makes the save fail whatever rights the user has.
    write("blocker", "a file where the folder would be");
    const std::string file = path("blocker/history.ini");
    HistoryStore store;
    history_record_start(&store, "path:/a", "/a", 10);
    GError* error = nullptr;
    EXPECT_FALSE(save_history(&store, file.c_str(), &error));
    ASSERT_NE(error, nullptr);
    // The error belongs to the caller, who frees it.
    g_error_free(error);
    // The change stays pending, so a later save can still write it.
    EXPECT_EQ(store.pending.size(), 1u);
    EXPECT_EQ(store.games.size(), 1u);
}

TEST(PlayTimeText, MinutesAndHours) {
    // Seconds are cut down, not rounded: 3599 is 59 minutes and 3719 is 1 hour 1 minute. Negative
    // times read like zero, and hours don't turn into days.
    const std::vector<std::pair<gint64, std::string>> cases = {
        {-5, "меньше минуты"},    {0, "меньше минуты"},
        {59, "меньше минуты"},    {60, "1 мин"},
        {3599, "59 мин"},         {3600, "1 ч 0 мин"},
        {3660 + 59, "1 ч 1 мин"}, {100 * 3600 + 5 * 60, "100 ч 5 мин"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(play_time_text(seconds), text) << seconds;
}

} // namespace
