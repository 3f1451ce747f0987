// Finding, filtering and ordering the game entries, on small trees in a temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "library/game_entries.h"
#include "platform/folder_walk.h"
#include "platform/folder_walk_seam.h"

namespace {

// Checks the game entries from single names up to whole folder trees: which names a filter
// accepts, how an entry's text is built, how rows sort and merge, and what a walk finds. The scan
// tests build real files and links in a temporary folder, collect rows from it, sort them and
// compare plain strings with the expected list. Helpers turn rows into strings and back, and
// shorten paths so that expectations don't depend on the folder's random name. The walk tests run
// several workers at once, so what their callbacks share is locked or atomic. The cancel test also
// shares file-level counters with a hook, which is set before the walk and cleared after it.
class Tree {
  public:
    Tree() {
        // GLib replaces the X's with random characters and creates the folder. The returned string
        // belongs to the caller, so it is copied into root_ and then freed.
        gchar* dir = g_dir_make_tmp("rovena-scan-XXXXXX", nullptr);
        root_ = dir;
        g_free(dir);
    }
    ~Tree() {
        // A test may leave a folder with mode 000, which rm couldn't look into as an ordinary
        // user, so the permissions come back first. Only the status of rm counts: the semicolon
        // drops that of chmod.
        std::string command = "chmod -R u+rwx '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'";
        if (system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << root_;
    }
    // A copy would share the same folder, and whichever of the two was destroyed first would
    // delete it under the other.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // Creates an empty file, along with the folders above it. A failed ASSERT returns from this
    // helper only; the calling test is marked as failed but carries on.
    void file(const std::string& relative) {
        folder_of(relative);
        int fd = open(path(relative).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << relative;
        close(fd);
    }
    void folder(const std::string& relative) {
        ASSERT_EQ(g_mkdir_with_parents(path(relative).c_str(), 0700), 0) << relative;
    }
    // The target is stored as given and needn't exist. A relative one, such as ".." or "self", is
    // resolved from the folder that holds the link, not from the root of the tree.
    void link(const std::string& target, const std::string& relative) {
        folder_of(relative);
        ASSERT_EQ(symlink(target.c_str(), path(relative).c_str()), 0) << relative;
    }

  private:
    // The result isn't checked here: if the folders couldn't be made, the open or symlink that
    // follows fails and reports it.
    void folder_of(const std::string& relative) {
        g_autofree gchar* parent = g_path_get_dirname(path(relative).c_str());
        g_mkdir_with_parents(parent, 0700);
    }
    std::string root_;
};

// The entries of the rows, in their order; each row's name length is checked on the way.
std::vector<std::string> take(const GameRows& rows) {
    std::vector<std::string> out;
    for (const GameRow& row : rows.rows) {
        EXPECT_EQ(row.name_length, game_entry_name_length(row.entry)) << row.entry;
        out.push_back(row.entry);
    }
    return out;
}

// Rows of the given entries, as a walk would have made them.
GameRows rows_of(const std::vector<std::string>& entries) {
    GameRows rows;
    for (const std::string& entry : entries) {
        // The first separator ends the name and the last one begins the file name, so an entry
        // needs at least two. In "old.nes/old/old.nes" they are at 7 and 11: the folder is the 3
        // bytes from 8, "old", and the file name is the 7 bytes from 12.
        size_t name = entry.find('/');
        size_t folder = entry.rfind('/');
        rows.add(entry.substr(name + 1, folder - name - 1), entry.c_str() + folder + 1,
                 entry.size() - folder - 1);
        // The row must rebuild the very text it was cut from, or the tests that use these rows
        // would compare something else.
        EXPECT_EQ(rows.rows.back().entry, entry);
    }
    return rows;
}

std::vector<std::string> sorted(const std::vector<std::string>& entries, bool descending) {
    GameRows rows = rows_of(entries);
    sort_game_rows(rows.rows, descending);
    // The strings are copies, so the result stays valid after rows and its texts are gone.
    return take(rows);
}

// View mode 0 reads the one folder and 1 goes down into its sub-folders. Directories are read in
// no fixed order, so the rows are sorted ascending before they are compared.
std::vector<std::string> scan(const std::string& folder, int view_mode, int filter_mode) {
    GameRows rows;
    collect_game_rows(rows, folder.c_str(), view_mode, filter_mode);
    sort_game_rows(rows.rows, false);
    return take(rows);
}

// Entries as "name|path relative to the root", to keep the expectations short.
std::vector<std::string> relative(const std::vector<std::string>& entries, const Tree& tree) {
    std::vector<std::string> out;
    for (const std::string& entry : entries) {
        // A file name can't contain a slash, so the first one is always the separator. With the
        // root "/tmp/r", "game.nes//tmp/r/A/game.nes" is cut at 8 and becomes
        // "game.nes|A/game.nes".
        size_t cut = entry.find('/');
        std::string path = entry.substr(cut + 1);
        // The path must begin with the root and a slash; otherwise the substr below would cut at
        // an arbitrary place.
        EXPECT_EQ(path.compare(0, tree.root().size() + 1, tree.root() + "/"), 0) << entry;
        out.push_back(entry.substr(0, cut) + "|" + path.substr(tree.root().size() + 1));
    }
    return out;
}

// Keeps the part before the first separator, for tests of one folder where the paths add nothing.
std::vector<std::string> names(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    for (const std::string& entry : entries)
        out.push_back(entry.substr(0, entry.find('/')));
    return out;
}

TEST(GameFilter, SuffixRules) {
    struct Case {
        const char* name;
        bool all, zip, rom;
    };
    // An extension counts when it is all lower or all upper case, so "c.Zip" and "d.Nes" pass only
    // the filter that takes everything. Only the last extension decides: "game.zip.nes" is a ROM
    // but no archive, and "game.nes.bak" is neither. Without a dot, "zip" is just a name.
    const Case cases[] = {
        {"a.zip", true, true, true},
        {"B.ZIP", true, true, true},
        {"c.Zip", true, false, false},
        {"d.nes", true, false, true},
        {"d.NES", true, false, true},
        {"d.Nes", true, false, false},
        {"a.gb", true, false, true},
        {"b.GB", true, false, true},
        {"c.Gb", true, false, false},
        {"x.sc", true, false, true},
        {"x.wsc", true, false, true},
        {"game.cue", true, false, true},
        {"disc.M3U", true, false, true},
        {"a.txt", true, false, false},
        {"readme", true, false, false},
        {".hidden", true, false, false},
        {".gb", true, false, true}, // a hidden file is a file like any other
        {"zip", true, false, false},
        {"nes", true, false, false},
        {"game.nes.bak", true, false, false},
        {"game.zip.nes", true, false, true},
        {"game.nesx", true, false, false},
        {"game.SF7", true, false, true}, // a digit belongs to neither case
        {"game.sF7", true, false, false},
        {"", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t length = strlen(c.name);
        EXPECT_EQ(game_file_accepted(c.name, length, kFilterAll), c.all);
        EXPECT_EQ(game_file_accepted(c.name, length, kFilterZip), c.zip);
        EXPECT_EQ(game_file_accepted(c.name, length, kFilterRom), c.rom);
        // A mode outside the three known ones accepts nothing, not even "a.zip", which passes all
        // of them.
        EXPECT_FALSE(game_file_accepted(c.name, length, 3));
        EXPECT_FALSE(game_file_accepted(c.name, length, -1));
    }
}

TEST(GameFilter, EveryRomExtensionInBothCasesAndNoMixedCase) {
    const char* extensions[] = {
        "bin", "ccd", "com", "cue", "fds", "fig", "gb",  "gba", "gbc", "gen", "gg",  "img", "iso",
        "lnx", "m3u", "md",  "mv",  "nes", "ng",  "ngc", "ngp", "npc", "pce", "sc",  "sf7", "sfc",
        "sg",  "smc", "smd", "sms", "spc", "ssf", "sub", "toc", "vb",  "ws",  "wsc", "zip"};
    // Guards the table itself: an extension dropped from it by accident would otherwise go
    // untested without a failure.
    ASSERT_EQ(sizeof(extensions) / sizeof(*extensions), 38u);
    for (const char* extension : extensions) {
        std::string lower = std::string("game.") + extension;
        std::string upper = lower;
        // Five is the length of "game.", so only the extension changes: "game.nes" becomes
        // "game.NES".
        std::transform(upper.begin() + 5, upper.end(), upper.begin() + 5, ::toupper);
        std::string mixed = lower;
        // Only the first letter is raised, as in "game.Nes" or "game.M3u". Each extension in the
        // table has another letter after its first, so the result is truly of mixed case.
        mixed[5] = static_cast<char>(toupper(mixed[5]));
        SCOPED_TRACE(lower);
        EXPECT_TRUE(game_file_accepted(lower.c_str(), lower.size(), kFilterRom));
        EXPECT_TRUE(game_file_accepted(upper.c_str(), upper.size(), kFilterRom));
        EXPECT_FALSE(game_file_accepted(mixed.c_str(), mixed.size(), kFilterRom));
        // "zip" is in the ROM list too, and it is the one extension of the table that the archive
        // filter takes.
        EXPECT_EQ(game_file_accepted(lower.c_str(), lower.size(), kFilterZip), lower == "game.zip");
    }
}

TEST(GameEntries, EntryIsNameSeparatorFullPath) {
    // The double slash in the result isn't a mistake: the first is the separator and the second
    // begins the absolute path. The returned string is the caller's to free with g_free.
    gchar* entry = game_entry_new("/roms/NES", "game.nes", 8);
    EXPECT_STREQ(entry, "game.nes//roms/NES/game.nes");
    EXPECT_EQ(game_entry_name_length(entry), 8u);
    g_free(entry);
    entry = game_entry_new("/", "boot.bin", 8); // the root keeps its one separator
    EXPECT_STREQ(entry, "boot.bin//boot.bin");
    g_free(entry);

    // Rows of single files by their paths, as lists of games from anywhere make them.
    const char* paths[][2] = {{"/roms/NES/game.nes", "game.nes//roms/NES/game.nes"},
                              {"/boot.bin", "boot.bin//boot.bin"},
                              {"game.nes", "game.nes/game.nes"},
                              {"roms/a b.gb", "a b.gb/roms/a b.gb"},
                              {"/roms/", nullptr},
                              {"", nullptr}};
    for (const auto& c : paths) {
        SCOPED_TRACE(c[0]);
        GameRows rows;
        // The name is what follows the last slash. A bare "game.nes" is its own full path, which
        // gives "game.nes/game.nes"; "/roms/" and the empty path leave no name, so no row is
        // added.
        rows.add_path(c[0]);
        if (c[1] == nullptr) {
            EXPECT_TRUE(rows.rows.empty());
            continue;
        }
        EXPECT_EQ(take(rows), std::vector<std::string>{c[1]});
    }
}

TEST(GameEntries, TextsStayPutAcrossBlocksAndAppends) {
    // Enough rows for many blocks, in two lists joined; a path longer than a block too.
    std::vector<std::string> expected;
    GameRows first, second;
    for (int i = 0; i < 60000; ++i) {
        std::string name = "game " + std::to_string(i) + ".nes";
        // Even numbers go to one list and odd ones to the other, so both grow to 30000 rows before
        // they are joined.
        GameRows& rows = i % 2 == 0 ? first : second;
        rows.add("/roms/" + std::to_string(i % 7), name.c_str(), name.size());
    }
    std::string deep = "/" + std::string(40000, 'd');
    second.add(deep, "x.nes", 5);
    // The texts are copied before the join, first list first. Comparing them afterwards shows both
    // that append keeps this order and that the rows still point at the right texts.
    for (const GameRows* rows : {&first, &second})
        for (const GameRow& row : rows->rows)
            expected.push_back(row.entry);
    first.append(std::move(second));
    EXPECT_TRUE(second.rows.empty());
    EXPECT_EQ(take(first), expected);
    // The row with the long folder was added last to the second list, so it must also be the last
    // one after the join.
    EXPECT_EQ(expected.back(), "x.nes/" + deep + "/x.nes");
}

TEST(GameEntries, ByteOrderBothWays) {
    // Upper case before lower case; a longer name whose next byte is below the separator ('.'
    // 0x2E, '-' 0x2D) sorts before the shorter name; equal names go by their full paths.
    const std::vector<std::string> ascending = {
        "Zork.nes/r/Zork.nes",     "adventure.nes/r/adventure.nes",
        "game-2.nes/r/game-2.nes", "game.nes.bak/r/game.nes.bak",
        "game.nes/r/A/game.nes",   "game.nes/r/B/game.nes",
        "game.nes0/r/game.nes0",   "\xc3\xa9t\xc3\xa9.nes/r/\xc3\xa9t\xc3\xa9.nes",
    };
    // Each of the eight entries appears once, and none stands at its sorted place for the
    // ascending order by design of the sort alone: the result must come from comparing the texts.
    std::vector<std::string> shuffled = {ascending[5], ascending[1], ascending[7], ascending[3],
                                         ascending[0], ascending[6], ascending[2], ascending[4]};
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        std::vector<std::string> expected = ascending;
        if (descending)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(sorted(shuffled, descending), expected);
    }
    // Long shared beginnings, of about the 16 bytes the sort compares at a time, and texts that
    // end there: the order is strcmp's either way.
    std::vector<std::string> texts;
    const std::string base = "Super Mario Bros. 3 (USA, Europe) [!].nes/roms/";
    // The lengths lie on and beside 8, 16 and 32, where a comparison by blocks would go wrong
    // first; 47 is the whole of base. Length 0 with an empty rest gives an empty text. "Super M"
    // with "a" equals the first 8 bytes of base, so two equal texts are sorted as well.
    for (size_t shared : {0, 7, 8, 15, 16, 17, 31, 32, 33, 47})
        for (const char* rest : {"", "A", "a", "\xff", "Z/x", "/"})
            texts.push_back(base.substr(0, shared) + rest);
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        // Any texts sort, entries or not: the rows point at them.
        std::vector<GameRow> rows;
        // The rows hold pointers into texts, so texts must not change while they are in use. Their
        // name lengths are left at 0, which is why the texts are read directly below and not
        // through take, which checks them.
        for (auto text = texts.rbegin(); text != texts.rend(); ++text)
            rows.push_back({text->c_str(), 0, 0});
        sort_game_rows(rows, descending);
        std::vector<std::string> got;
        for (const GameRow& row : rows)
            got.push_back(row.entry);
        std::vector<std::string> expected = texts;
        // The standard sort with strcmp is the reference. Equal texts may change places without
        // harm, because the lists are compared by content.
        std::sort(expected.begin(), expected.end(),
                  [&](const std::string& a, const std::string& b) {
                      return descending ? strcmp(a.c_str(), b.c_str()) > 0
                                        : strcmp(a.c_str(), b.c_str()) < 0;
                  });
        EXPECT_EQ(got, expected);
    }
    // Go by the sign, not the names: descend_sort is below zero when its first text comes first in
    // ascending byte order, and ascend_sort is the reverse. Used as comparators, they'd list "a"
    // first and "b" first respectively.
    EXPECT_LT(descend_sort("a", "b"), 0);
    EXPECT_GT(ascend_sort("a", "b"), 0);
    EXPECT_LT(descend_sort("z", "\xc3\xa9"), 0); // bytes compare unsigned
}

TEST(GameEntries, RowsInsertedInPlaceAsASortWouldPutThem) {
    auto entries = [](const GameRows& rows) {
        std::vector<std::string> out;
        for (const GameRow& row : rows.rows)
            out.push_back(row.entry);
        return out;
    };
    GameRows sorted;
    for (const char* path : {"/g/b.nes", "/g/d.nes", "/h/d.nes", "/g/f.nes"})
        sorted.add_path(path);
    // Rows are inserted into a list that is already in order, so it is sorted before the call.
    sort_game_rows(sorted.rows, false);
    // Before the first, between, beside an equal name, after the last; one listed already and
    // one given twice.
    const std::vector<std::string> more_paths = {"/g/g.nes", "/g/a.nes", "/g/d.nes", "/a/d.nes",
                                                 "/g/c.nes", "/g/a.nes", "/g/e.nes"};
    GameRows more;
    for (const std::string& path : more_paths)
        more.add_path(path.c_str());
    GameRows all;
    for (const char* path : {"/g/b.nes", "/g/d.nes", "/h/d.nes", "/g/f.nes", "/g/g.nes", "/g/a.nes",
                             "/a/d.nes", "/g/c.nes", "/g/e.nes"})
        all.add_path(path);
    // The reference: the nine different paths of both lists, put together by hand and sorted in
    // one go.
    sort_game_rows(all.rows, false);

    // The result holds full paths, not entries, of the rows that were really added, in the order
    // given. Seven go in and five come back: "/g/d.nes" was listed already and the second
    // "/g/a.nes" repeats the first.
    EXPECT_EQ(
        insert_game_rows(sorted, std::move(more)),
        (std::vector<std::string>{"/g/g.nes", "/g/a.nes", "/a/d.nes", "/g/c.nes", "/g/e.nes"}));
    EXPECT_EQ(entries(sorted), entries(all));
    // The list handed over ends up empty, the same as after append.
    EXPECT_TRUE(more.rows.empty());

    // Nothing new, or nothing listed before.
    GameRows again;
    again.add_path("/g/c.nes");
    EXPECT_TRUE(insert_game_rows(sorted, std::move(again)).empty());
    EXPECT_EQ(entries(sorted), entries(all));
    GameRows empty, first;
    first.add_path("/x/z.nes");
    first.add_path("/x/y.nes");
    // The two orders differ on purpose: the result keeps z before y as given, while the list
    // itself holds y before z.
    EXPECT_EQ(insert_game_rows(empty, std::move(first)),
              (std::vector<std::string>{"/x/z.nes", "/x/y.nes"}));
    EXPECT_EQ(entries(empty), (std::vector<std::string>{"y.nes//x/y.nes", "z.nes//x/z.nes"}));
}

TEST(GameScan, FiltersOneFolderAndNeverListsFolders) {
    Tree tree;
    for (const char* name :
         {"a.zip", "B.ZIP", "c.Zip", "d.nes", "b.GB", "c.Gb", "a.txt", "readme", ".hidden"})
        tree.file(name);
    // A folder whose name passes the archive filter, so that a check of the name alone would list
    // it.
    tree.folder("snes.zip");
    tree.file("snes.zip/inner.sfc");
    // Byte order puts the dot of ".hidden" before capitals and capitals before small letters, so
    // "B.ZIP" precedes "a.txt" and "c.Gb" precedes "c.Zip".
    EXPECT_EQ(names(scan(tree.root(), 0, kFilterAll)),
              (std::vector<std::string>{".hidden", "B.ZIP", "a.txt", "a.zip", "b.GB", "c.Gb",
                                        "c.Zip", "d.nes", "readme"}));
    EXPECT_EQ(names(scan(tree.root(), 0, kFilterZip)),
              (std::vector<std::string>{"B.ZIP", "a.zip"}));
    EXPECT_EQ(names(scan(tree.root(), 0, kFilterRom)),
              (std::vector<std::string>{"B.ZIP", "a.zip", "b.GB", "d.nes"}));
    // Recursive: the folder named like an archive is walked into, never listed.
    EXPECT_EQ(relative(scan(tree.root(), 1, kFilterZip), tree),
              (std::vector<std::string>{"B.ZIP|B.ZIP", "a.zip|a.zip"}));
    EXPECT_EQ(relative(scan(tree.root(), 1, kFilterRom), tree),
              (std::vector<std::string>{"B.ZIP|B.ZIP", "a.zip|a.zip", "b.GB|b.GB", "d.nes|d.nes",
                                        "inner.sfc|snes.zip/inner.sfc"}));
}

TEST(GameScan, NormalAndRecursiveThreeLevelsDown) {
    Tree tree;
    tree.file("top.nes");
    tree.file("A/game.nes");
    tree.file("B/game.nes");
    tree.file("A/one/two/deep.gb");
    tree.folder("A/empty");
    EXPECT_EQ(relative(scan(tree.root(), 0, kFilterAll), tree),
              (std::vector<std::string>{"top.nes|top.nes"}));
    std::vector<std::string> all = scan(tree.root(), 1, kFilterAll);
    // Depth plays no part in the order: "deep.gb" comes first by its name, and the two files
    // called "game.nes" are ordered by their folders, A before B.
    EXPECT_EQ(relative(all, tree),
              (std::vector<std::string>{"deep.gb|A/one/two/deep.gb", "game.nes|A/game.nes",
                                        "game.nes|B/game.nes", "top.nes|top.nes"}));
    // Scanning a sub-folder never climbs to its parent through "..".
    EXPECT_EQ(relative(scan(tree.path("A/one"), 1, kFilterAll), tree),
              (std::vector<std::string>{"deep.gb|A/one/two/deep.gb"}));
    // The folder as given is the start of every path, a trailing separator included.
    std::vector<std::string> slashed = scan(tree.root() + "/", 1, kFilterAll);
    EXPECT_EQ(slashed, all);
}

TEST(GameScan, LinksLoopsAndThingsThatCannotBeRead) {
    Tree tree;
    tree.file("roms/a.nes");
    tree.file("roms/sub/b.nes");
    tree.link(tree.path("roms"), "roms/sub/back"); // loop to the top
    tree.link("..", "roms/sub/up");                // loop to the parent
    tree.link("self", "roms/self");                // a link to itself
    tree.link(tree.path("missing"), "roms/dangling.nes");
    tree.link(tree.path("other"), "roms/to_other"); // a folder outside, followed
    tree.file("other/c.nes");
    tree.link(tree.path("other/c.nes"), "roms/linked.nes");
    // Its name passes the ROM filter, but a pipe is no regular file, so it must not be listed.
    ASSERT_EQ(mkfifo(tree.path("roms/pipe.nes").c_str(), 0600), 0);
    tree.file("roms/closed/hidden.nes");
    // The permissions are taken away only after the file is inside; an ordinary user couldn't
    // create it in a folder of mode 000.
    ASSERT_EQ(chmod(tree.path("roms/closed").c_str(), 0), 0);
    tree.file("roms/new\nline.nes");

    std::vector<std::string> expected = {"a.nes|roms/a.nes", "b.nes|roms/sub/b.nes",
                                         "c.nes|roms/to_other/c.nes", "linked.nes|roms/linked.nes",
                                         "new\nline.nes|roms/new\nline.nes"};
    if (geteuid() == 0) // root reads a folder of mode 000 all the same
        expected.push_back("hidden.nes|roms/closed/hidden.nes");
    // Puts "hidden.nes" in its place when it was appended for root; the others are in order
    // already.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(relative(scan(tree.path("roms"), 1, kFilterRom), tree), expected);
    // Without recursion a link to a file is still listed under the link's own path, while
    // "to_other", a link to a folder, is not entered.
    EXPECT_EQ(relative(scan(tree.path("roms"), 0, kFilterRom), tree),
              (std::vector<std::string>{"a.nes|roms/a.nes", "linked.nes|roms/linked.nes",
                                        "new\nline.nes|roms/new\nline.nes"}));
    // What cannot be opened as a folder lists nothing.
    for (const char* start : {"missing", "roms/a.nes", "roms/dangling.nes", "roms/self"})
        EXPECT_TRUE(scan(tree.path(start), 1, kFilterAll).empty()) << start;
}

TEST(GameScan, KeepsEntriesAlreadyOnTheList) {
    Tree tree;
    tree.file("x.nes");
    GameRows rows = rows_of({"old.nes/old/old.nes"});
    collect_game_rows(rows, tree.root().c_str(), 0, kFilterAll);
    // Collecting adds to the rows and neither clears nor sorts them: the old entry stays in front
    // of the one just found.
    EXPECT_EQ(take(rows),
              (std::vector<std::string>{"old.nes/old/old.nes", "x.nes/" + tree.path("x.nes")}));
}

TEST(FolderWalk, SeveralWorkersReportEveryFileOnceAndStopWhenCancelled) {
    Tree tree;
    std::set<std::string> expected;
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
            for (const char* name : {"x.nes", "y.nes"}) {
                std::string file = "t/" + std::to_string(a) + "/" + std::to_string(b) + "/" + name;
                tree.file(file);
                expected.insert(tree.path(file));
            }
    // Leads from a deep folder back to the top; a walk that didn't recognise a folder it had
    // visited would report files again under longer paths.
    tree.link(tree.path("t"), "t/0/0/loop");
    for (int workers : {1, 2, 4}) {
        SCOPED_TRACE(workers);
        std::mutex lock;
        // A multiset keeps duplicates, which a set would hide. The set made from it is compared
        // with the 72 expected files, and its size then shows that none came twice.
        std::multiset<std::string> seen;
        bool worker_in_range = true;
        walk_folder_shared(tree.path("t").c_str(), true, workers,
                           [&](int worker, const std::string& folder, const char* name, size_t) {
                               std::lock_guard<std::mutex> hold(lock);
                               worker_in_range = worker_in_range && worker >= 0 && worker < workers;
                               seen.insert(folder + "/" + name);
                           });
        EXPECT_TRUE(worker_in_range);
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), expected);
        EXPECT_EQ(seen.size(), expected.size()); // none twice, the loop's neither

        // Cancelled at the first file: the walk ends soon, every worker with it.
        std::atomic<bool> cancel{false};
        std::atomic<int> reported{0};
        walk_folder_shared(
            tree.path("t").c_str(), true, workers,
            [&](int, const std::string&, const char*, size_t) {
                reported.fetch_add(1);
                cancel.store(true);
            },
            &cancel);
        EXPECT_GE(reported.load(), 1);
        // Each worker may already be past its check of the flag when the first one sets it, so up
        // to one report per worker is allowed; with a single worker it is exactly one.
        EXPECT_LE(reported.load(), workers);
    }
}

// Every worker is inside a folder of its own when the walk is cancelled; what each does after
// that is counted through the walk's seam. A worker may finish the one step it had begun.
std::atomic<int> workers_inside{0};
std::atomic<bool> walk_cancel{false};
std::atomic<int> folders_after_cancel{0};
// Runs as the walk enters a folder. Before the cancel it holds each worker until four have
// arrived, so that all are busy when the flag is set; after it, it only counts.
void meet_the_other_workers(const std::string& folder) {
    if (walk_cancel.load()) {
        folders_after_cancel.fetch_add(1);
        return;
    }
    if (folder.find("/s") == std::string::npos)
        return; // the root, read by one worker alone
    workers_inside.fetch_add(1);
    // Two seconds in microseconds. If a worker never arrives, the wait ends and the test fails on
    // its count instead of hanging.
    gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
    while (workers_inside.load() < 4 && g_get_monotonic_time() < deadline)
        g_usleep(100);
}

TEST(FolderWalk, ACancelReachesEveryWorkerAtOnce) {
    constexpr int kWorkers = 4;
    Tree tree;
    // One folder per worker, with 40 files and a sub-folder of 40 more, so each still has plenty
    // left to read when the cancel comes.
    for (int s = 0; s < kWorkers; ++s)
        for (int f = 0; f < 40; ++f) {
            tree.file("c/s" + std::to_string(s) + "/f" + std::to_string(f) + ".nes");
            tree.file("c/s" + std::to_string(s) + "/deeper/f" + std::to_string(f) + ".nes");
        }
    std::atomic<int> files_after_cancel[kWorkers] = {};
    folder_entered_hook = meet_the_other_workers;
    walk_folder_shared(
        tree.path("c").c_str(), true, kWorkers,
        [&](int worker, const std::string&, const char*, size_t) {
            // The first file of worker 0 sets the flag. The others sleep a millisecond per file
            // until they see it, or they might run out of files before the cancel.
            if (walk_cancel.load())
                files_after_cancel[worker].fetch_add(1);
            else if (worker == 0)
                walk_cancel.store(true);
            else
                g_usleep(1000); // the helpers are still inside their folders
        },
        &walk_cancel);
    // The hook serves every walk in the program, so it is cleared before other tests walk their
    // trees.
    folder_entered_hook = nullptr;
    EXPECT_EQ(workers_inside.load(), kWorkers);
    // One file per worker is the step it had begun; a second would mean that the flag wasn't
    // checked between files.
    for (int worker = 0; worker < kWorkers; ++worker)
        EXPECT_LE(files_after_cancel[worker].load(), 1) << "worker " << worker;
    EXPECT_LE(folders_after_cancel.load(), kWorkers);
}

TEST(FolderWalk, EntryKindWithAndWithoutTheDirectoryType) {
    Tree tree;
    tree.file("file");
    tree.folder("folder");
    tree.link(tree.path("folder"), "to_folder");
    tree.link("file", "to_file");
    tree.link("nowhere", "dangling");
    ASSERT_EQ(mkfifo(tree.path("pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        unsigned char d_type;
        EntryKind kind;
    };
    // A link counts as what it leads to, and as other when it leads nowhere. "gone" is never
    // created, so its kind can't be found out at all.
    const Case cases[] = {
        {"file", DT_REG, EntryKind::file},        {"folder", DT_DIR, EntryKind::folder},
        {"to_folder", DT_LNK, EntryKind::folder}, {"to_file", DT_LNK, EntryKind::file},
        {"dangling", DT_LNK, EntryKind::other},   {"pipe", DT_FIFO, EntryKind::other},
        {"gone", DT_UNKNOWN, EntryKind::other},
    };
    // Names are looked up relative to this open folder, so it must stay open until the last case
    // is done.
    int fd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entry_kind(fd, c.name, c.d_type), c.kind);
        EXPECT_EQ(entry_kind(fd, c.name, DT_UNKNOWN), c.kind); // the lstat fallback agrees
    }
    close(fd);
}

TEST(GameDisplayName, ShowsWhatCannotBeShownAsItIs) {
    struct Case {
        std::string name;
        const char* shown; // nullptr: shown as it is
    };
    // Each byte that isn't valid UTF-8 and each control character becomes U+FFFD, the bytes EF BF
    // BD, so the tab and 0x7F give two of them. In "\xc3.nes" the first byte announces a second
    // that doesn't follow; only that byte is replaced and the dot stays.
    const Case cases[] = {
        {"plain.nes", nullptr},
        {"\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0.nes", nullptr}, // Игра.nes
        {"bad\xff.nes", "bad\xef\xbf\xbd.nes"},
        {"\xc3.nes", "\xef\xbf\xbd.nes"},
        {"new\nline.nes", "new\xef\xbf\xbdline.nes"},
        {"tab\t\x7f.nes", "tab\xef\xbf\xbd\xef\xbf\xbd.nes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Part of a longer entry: only the name's bytes count.
        std::string entry = c.name + "/dir/" + c.name;
        g_autofree gchar* shown = game_display_name(entry.c_str(), c.name.size());
        if (c.shown == nullptr) {
            // Null means that the name can be shown unchanged, so a caller must fall back to the
            // entry's own bytes, up to the name's length.
            EXPECT_EQ(shown, nullptr);
        } else {
            ASSERT_NE(shown, nullptr);
            EXPECT_STREQ(shown, c.shown);
            EXPECT_TRUE(g_utf8_validate(shown, -1, nullptr));
        }
    }
}

} // namespace
