// The override-file editor: lines added, replaced and removed with every other byte kept, the
// lines the emulator would refuse, and the value an option has at each level.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "settings/level_file.h"
#include "settings/option_levels.h"
#include "temp_dir.h"

namespace {

// A std::string, so that the tables can join it to literals with +. Written inside one literal,
// the escape \xBF would also swallow a following hex digit, such as the a of "a 1".
const std::string kBom = "\xEF\xBB\xBF";

// Works on texts in memory only; the disk tests further down cover the file itself.
TEST(LevelFileEdit, SetAndRemoveKeepEveryOtherByte) {
    // An added line takes the line end the text already uses, and an unended last line is closed
    // first: "a 1\rb 2" becomes "a 1\rb 2\rnes.xscale 2\r". A replaced line keeps its own end,
    // even if that is none. Among duplicates the last is rewritten where it stands and the earlier
    // ones go, because the last one is what counts.
    const struct {
        const char* what;
        std::string before;
        const char* value; // nullptr: remove
        std::string after;
    } cases[] = {
        {"empty file gets the line", "", "2", "nes.xscale 2\n"},
        {"appended after the last line", "video.fs 1\n", "2", "video.fs 1\nnes.xscale 2\n"},
        {"unended last line is ended first", "video.fs 1", "2", "video.fs 1\nnes.xscale 2\n"},
        {"replaced in place", "; mine\nnes.xscale 3\n# end\n", "2",
         "; mine\nnes.xscale 2\n# end\n"},
        {"two spaces become one", "nes.xscale  3\n", "2", "nes.xscale 2\n"},
        {"CRLF kept and used", "a 1\r\nb 2\r\n", "2", "a 1\r\nb 2\r\nnes.xscale 2\r\n"},
        {"CR kept and used", "a 1\rb 2", "2", "a 1\rb 2\rnes.xscale 2\r"},
        {"replaced line keeps its end", "nes.xscale 3\r\nz 1\n", "2", "nes.xscale 2\r\nz 1\n"},
        {"unended line replaced", "a 1\nnes.xscale 3", "2", "a 1\nnes.xscale 2"},
        {"byte-order mark kept", kBom + "; c\n", "2", kBom + "; c\nnes.xscale 2\n"},
        {"last duplicate replaced, earlier go", "nes.xscale 1\nx 0\nnes.xscale 3\n", "2",
         "x 0\nnes.xscale 2\n"},
        {"faulty line of the option replaced", "nes.xscale\t3\n", "2", "nes.xscale 2\n"},
        {"indented line of the option replaced", "a 1\n  nes.xscale 3\n", "2",
         "a 1\nnes.xscale 2\n"},
        {"bare name of the option removed", "nes.xscale\nz 1\n", nullptr, "z 1\n"},
        {"indented comment kept", "  ; nes.xscale 3\n", nullptr, "  ; nes.xscale 3\n"},
        {"other names alike stay", "nes.xscale2 1\nnes.xscalex 1\n", "2",
         "nes.xscale2 1\nnes.xscalex 1\nnes.xscale 2\n"},
        {"non-UTF-8 bytes stay", "; \xff\xfe\nnes.xscale 3\n", "2", "; \xff\xfe\nnes.xscale 2\n"},
        {"blank and whitespace lines stay", "\n  \n\t\nnes.xscale 3\n\n", "2",
         "\n  \n\t\nnes.xscale 2\n\n"},
        {"removed", "; c\nnes.xscale 3\n# d\n", nullptr, "; c\n# d\n"},
        {"every duplicate removed", "nes.xscale 1\nnes.xscale 3\r\nz 1", nullptr, "z 1"},
        {"removing what is not there", "z 1\r\n", nullptr, "z 1\r\n"},
        {"comment naming the option stays", ";nes.xscale 3\n", nullptr, ";nes.xscale 3\n"},
        {"value with spaces", "", "keyboard 0x0 4 || keyboard 0x0 5",
         "nes.xscale keyboard 0x0 4 || keyboard 0x0 5\n"},
        // A mark's bytes that would open the file stay behind a blank line ending as their
        // own line does, whichever line end went before them.
        {"inner mark kept off the start", "nes.xscale 1\r" + kBom + "a 1\n", nullptr,
         "\n" + kBom + "a 1\n"},
        {"inner mark kept after a replaced duplicate", "nes.xscale 1\rnes.xscale\n" + kBom + "\n",
         "2", "nes.xscale 2\n" + kBom + "\n"},
        {"inner mark on an unended last line", "nes.xscale 1\r" + kBom, nullptr, "\n" + kBom},
        {"inner mark's own lone CR, not the next line's LF", kBom + "\r", nullptr, kBom + "\r"},
        {"inner mark's lone CR before a removed line",
         "nes.xscale 1\n" + kBom + "\rnes.xscale 2\n\nz 1\n", nullptr, "\r" + kBom + "\r\nz 1\n"},
    };
    for (const auto& c : cases) {
        LevelFile file = parse_level_file(c.before);
        // A null value selects removal. The results are compared as whole strings, so a changed
        // line end or a lost non-UTF-8 byte fails the row.
        std::string got = c.value != nullptr ? level_file_with(file, "nes.xscale", c.value)
                                             : level_file_without(file, "nes.xscale");
        EXPECT_EQ(got, c.after) << c.what;
    }
}

TEST(LevelFileEdit, TheLastLineOfANameWins) {
    // The middle line is a comment and must not win, though it names the option. The parsed file
    // stays in a local while the line found in it is read.
    LevelFile file = parse_level_file(kBom + "nes.xscale 1\r\n;nes.xscale 9\nnes.xscale  3\n");
    const LevelLine* line = level_setting(file, "nes.xscale");
    ASSERT_NE(line, nullptr);
    // Both spaces after the name are separators, so neither ends up in the value.
    EXPECT_EQ(line->value, "3");
    // Numbers start at 1, the comment line counts, and CRLF is a single line end.
    EXPECT_EQ(line->number, 3);
    EXPECT_EQ(level_setting(file, "nes.yscale"), nullptr);
    // Names are matched with their case.
    EXPECT_EQ(level_setting(parse_level_file("Nes.xscale 1\n"), "nes.xscale"), nullptr);
}

// A text is blank when it holds nothing but whitespace, line ends and a leading byte-order mark.
// write_level_setting deletes a file left in that state, so a comment must make the text count as
// not blank.
TEST(LevelFileEdit, BlankTextsAreRemovedNotKept) {
    EXPECT_TRUE(level_text_blank(""));
    EXPECT_TRUE(level_text_blank("\n \r\n\t\r"));
    EXPECT_TRUE(level_text_blank(kBom + "\n"));
    EXPECT_FALSE(level_text_blank("; my notes\n"));
    EXPECT_FALSE(level_text_blank("x 1"));
    EXPECT_TRUE(level_value_writable("keyboard 0x0 4"));
    // A line break inside a value would start a second line, and this one would set video.fs as
    // well.
    EXPECT_FALSE(level_value_writable("1\nvideo.fs 1"));
    EXPECT_FALSE(level_value_writable("1\r"));
    // The length is passed explicitly, since a string built from the bare literal would stop at
    // the NUL and test only "1".
    EXPECT_FALSE(level_value_writable(std::string("1\0", 2)));
}

// As the emulator 1.29 judged each of these lines in a game's override file.
TEST(LevelFileFaults, TheLinesTheEmulatorRefuses) {
    // The kind decides how the part after the name is judged: a trailing blank is a fault for a
    // real but not for text or an unknown setting. Where two faults could apply, the rows fix
    // which is reported: "nes.xscale 2 ; big" is a comment after the value, not a wrong type, and
    // "nes.xscale " is a trailing blank, not a missing value. "nes.xscale=2" has no separator, so
    // all of it is the name and the value is missing.
    const struct {
        std::string line;
        ValueKind kind;
        LineFault fault;
    } cases[] = {
        {"nes.xscale 2", ValueKind::real, LineFault::none},
        {"nes.xscale  2", ValueKind::real, LineFault::none},
        {"nes.xscale 2.", ValueKind::real, LineFault::none},
        {"nes.xscale +2", ValueKind::real, LineFault::none},
        {"nes.xscale 2,5", ValueKind::real, LineFault::none},
        {"nes.xscale 1e0", ValueKind::real, LineFault::none},
        {" nes.xscale 2", ValueKind::real, LineFault::leading_blank},
        {"\tnes.xscale 2", ValueKind::unknown, LineFault::leading_blank},
        {"  ; indented comment", ValueKind::unknown, LineFault::leading_blank},
        {"nes.xscale 2 ", ValueKind::real, LineFault::trailing_blank},
        {"nes.xscale 2\t", ValueKind::real, LineFault::trailing_blank},
        {"nes.xscale ", ValueKind::real, LineFault::trailing_blank},
        {"nes.xscale  ", ValueKind::real, LineFault::trailing_blank},
        {"nes.xscale\t2", ValueKind::real, LineFault::tab_separator},
        {"nes.xscale", ValueKind::real, LineFault::no_value},
        {"unknownonly", ValueKind::unknown, LineFault::no_value},
        {"nes.xscale=2", ValueKind::unknown, LineFault::no_value},
        {"nes.xscale 2 ; big", ValueKind::real, LineFault::comment_after_value},
        {"nes.stretch full # wide", ValueKind::choice, LineFault::comment_after_value},
        {"nes.xscale abc", ValueKind::real, LineFault::wrong_type},
        {"nes.xscale 2 3", ValueKind::real, LineFault::wrong_type},
        {"video.fs 1", ValueKind::boolean, LineFault::none},
        {"video.fs true", ValueKind::boolean, LineFault::wrong_type},
        {"video.fs 01", ValueKind::boolean, LineFault::wrong_type},
        {"video.fs 2", ValueKind::boolean, LineFault::wrong_type},
        {"nes.xres 0x10", ValueKind::integer, LineFault::none},
        {"nes.xres 1.5", ValueKind::integer, LineFault::wrong_type},
        {"nes.stretch FULL", ValueKind::choice, LineFault::none},
        // Free text and settings the front-end cannot judge take anything after the space.
        {"filesys.path_snap my snaps ", ValueKind::text, LineFault::none},
        {"nes.input.port1.gamepad.a ", ValueKind::unknown, LineFault::none},
        {"foo.bar 1", ValueKind::unknown, LineFault::none},
    };
    for (const auto& c : cases) {
        LevelFile file = parse_level_file(c.line + "\n");
        // The final line end must not count as the start of another, empty line. The assertion
        // also guards the access to lines[0] below.
        ASSERT_EQ(file.lines.size(), 1u) << c.line;
        EXPECT_EQ(line_fault(file.lines[0], c.kind), c.fault) << "\"" << c.line << "\"";
    }
    // Lines to skip have an empty name and no fault, whatever the kind. A line of blanks alone
    // belongs here, whereas blanks before a comment are a fault, as the table above shows.
    for (const char* skipped : {"", "   ", "\t", "; c", "#c", ";"}) {
        LevelFile file = parse_level_file(std::string(skipped) + "\r\n");
        ASSERT_EQ(file.lines.size(), 1u);
        EXPECT_TRUE(file.lines[0].name.empty()) << skipped;
        EXPECT_EQ(line_fault(file.lines[0], ValueKind::real), LineFault::none) << skipped;
    }
    // No fault gives an empty string and not null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(line_fault_text(LineFault::none), "");
    EXPECT_STRNE(line_fault_text(LineFault::tab_separator), "");
}

TEST(LevelFileFaults, LinesAreCountedAsTheEmulatorCounts) {
    // Mixes the three line ends: "a 1" ends in CRLF, an empty line in CR, "b 2" in LF, another
    // empty line in LF, and "c" has no end. That makes five lines, with b on the third.
    LevelFile file = parse_level_file("a 1\r\n\rb 2\n\nc");
    ASSERT_EQ(file.lines.size(), 5u);
    EXPECT_EQ(file.lines[2].name, "b");
    EXPECT_EQ(file.lines[2].number, 3);
    EXPECT_EQ(file.lines[4].name, "c");
    // Parsing already records the faults that can be seen without knowing the option's kind.
    EXPECT_EQ(file.lines[4].fault, LineFault::no_value);
    // Zero marks a last line without a line end.
    EXPECT_EQ(file.lines[4].end, 0u);
}

TEST(OptionLevels, TheValueAtEachLevel) {
    // The record holds the values for all games, under names with a leading dash. The level files
    // write the same names without it, and the lookup has to bridge the two.
    OptionRecord record = new_option_record();
    store_option_value(record, "-nes.xscale", "4.000000");
    store_option_value(record, "-nes.stretch", "aspect");
    store_option_value(record, "-nes.yscale", "4.000000");
    const OptionLayer module =
        level_layer("/h/nes.cfg", parse_level_file("nes.xscale 3\nnes.stretch full\n"));
    const OptionLayer game =
        level_layer("/p/g.nes.cfg", parse_level_file("nes.xscale 1\nnes.xscale  5\n"));
    // Layers go from the weakest to the strongest, so the game comes after the module. With both,
    // xscale is 5 from the game, stretch falls back to the module's "full", and yscale, set in
    // neither, comes from the record.
    const std::vector<const OptionLayer*> all_games, system{&module}, both{&module, &game};
    const struct {
        const char* name;
        const std::vector<const OptionLayer*>* layers;
        const char* value;
        const OptionLayer* from; // nullptr: the record's
    } cases[] = {
        {"-nes.xscale", &all_games, "4.000000", nullptr},
        {"-nes.xscale", &system, "3", &module},
        {"-nes.xscale", &both, "5", &game}, // the game's last line
        {"-nes.stretch", &both, "full", &module},
        {"-nes.yscale", &both, "4.000000", nullptr},
    };
    for (const auto& c : cases) {
        EffectiveValue v = effective_value(record, *c.layers, c.name);
        EXPECT_STREQ(v.value, c.value) << c.name;
        // Layers are compared by address: the result must point at the very layer passed in, and
        // null stands for the record.
        EXPECT_EQ(v.layer, c.from) << c.name;
    }
    EXPECT_EQ(game.source, "/p/g.nes.cfg");
    free_option_record(&record);
}

TEST(OptionLevels, NamesOfTheLevelFilesAndWhatTheyCannotSet) {
    // The system's file lies in the first folder and is named after the module; the game's folder
    // and path play no part.
    EXPECT_EQ(level_file_path(SettingLevel::system, "/h", "/h/pgconfig", "nes", "/g/x.nes"),
              "/h/nes.cfg");
    // The game's file lies in the second folder, and the dots inside the game's name survive.
    EXPECT_EQ(level_file_path(SettingLevel::game, "/h", "/p", "nes", "/g/my.game.v1.nes"),
              "/p/my.game.v1.nes.cfg");
    // An empty path means the level has no file: here because no game is given, next because no
    // module is. The all-games level has none in any case, as its values live in the record.
    EXPECT_EQ(level_file_path(SettingLevel::game, "/h", "/p", "nes", ""), "");
    EXPECT_EQ(level_file_path(SettingLevel::game, "/h", "/p", "", "/g/x.nes"), "");
    EXPECT_EQ(level_file_path(SettingLevel::all_games, "/h", "/p", "nes", "/g/x.nes"), "");
    // The leading dash is optional here. A module's own enable setting is refused only for real
    // module names.
    for (const char* fixed : {"-cd.image_memcache", "filesys.untrusted_fip_check", "-nes.enable",
                              "-snes_faust.enable", "-pce_fast.enable"})
        EXPECT_FALSE(option_overridable(fixed)) << fixed;
    // Near misses of the refused names: a longer last part, no module at all, and a module that
    // does not exist.
    for (const char* free : {"-nes.xscale", "-video.fs", "-nes.enable_x", "-enable", "-foo.enable"})
        EXPECT_TRUE(option_overridable(free)) << free;
}

// Gives these tests a suite name of their own. The path, read and write they call are the
// fixture's, with names relative to its folder; they hide the functions of unistd.h.
class LevelFileDisk : public TempDir {};

TEST_F(LevelFileDisk, WritesCreateReplaceAndRemoveTheFile) {
    // The pgconfig folder does not exist yet, so the first write has to make it.
    std::string game = path("pgconfig/Game (E).nes.cfg");
    std::string error;
    ASSERT_TRUE(write_level_setting(game, "nes.xscale", "2", &error)) << error;
    struct stat st;
    ASSERT_EQ(stat(path("pgconfig").c_str(), &st), 0);
    // The mask drops the file type bits. A folder made by the write is open to its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(read("pgconfig/Game (E).nes.cfg"), "nes.xscale 2\n");
    // Lines another program wrote meanwhile stay.
    write("pgconfig/Game (E).nes.cfg", "; by hand\r\nnes.xscale 2\r\nnes.stretch full\r\n");
    // An unusual mode, so that the check after the next write shows whether the old file's
    // permissions were carried over.
    chmod(game.c_str(), 0640);
    ASSERT_TRUE(write_level_setting(game, "nes.xscale", "3", &error)) << error;
    EXPECT_EQ(read("pgconfig/Game (E).nes.cfg"),
              "; by hand\r\nnes.xscale 3\r\nnes.stretch full\r\n");
    ASSERT_EQ(stat(game.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_TRUE(write_level_setting(game, "nes.xscale", nullptr, &error)) << error;
    ASSERT_TRUE(write_level_setting(game, "nes.stretch", nullptr, &error)) << error;
    EXPECT_EQ(read("pgconfig/Game (E).nes.cfg"), "; by hand\r\n"); // a comment is kept
    // Once the setting is removed only blank lines remain, so the file itself goes. Just before, a
    // single comment was enough to keep it.
    write("pgconfig/Game (E).nes.cfg", "\nnes.xscale 3\n\n");
    ASSERT_TRUE(write_level_setting(game, "nes.xscale", nullptr, &error)) << error;
    EXPECT_FALSE(g_file_test(game.c_str(), G_FILE_TEST_EXISTS));
    // Removing from a missing file makes none.
    ASSERT_TRUE(write_level_setting(game, "nes.xscale", nullptr, &error)) << error;
    EXPECT_FALSE(g_file_test(game.c_str(), G_FILE_TEST_EXISTS));
    // No temporary file is left beside it.
    GDir* dir = g_dir_open(path("pgconfig").c_str(), 0, nullptr);
    ASSERT_NE(dir, nullptr);
    // g_dir_read_name leaves out "." and "..", so null on the first call means the folder is
    // empty.
    EXPECT_EQ(g_dir_read_name(dir), nullptr);
    g_dir_close(dir);
}

TEST_F(LevelFileDisk, LinksAreWrittenThroughAndOddFilesLeftAlone) {
    write("shared.cfg", "; shared by two games\n");
    std::string link = path("a.nes.cfg");
    // Two games may share one file through links. Putting a new file in place of the link would
    // cut that tie and leave shared.cfg without the setting.
    ASSERT_EQ(symlink(path("shared.cfg").c_str(), link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(write_level_setting(link, "nes.xscale", "2", &error)) << error;
    EXPECT_EQ(read("shared.cfg"), "; shared by two games\nnes.xscale 2\n");
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the shared file.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_level_file(link).state, LevelFileState::file);

    std::string dangling = path("b.nes.cfg");
    // A link to nowhere is refused, and its target must not be created either.
    ASSERT_EQ(symlink(path("nowhere.cfg").c_str(), dangling.c_str()), 0);
    EXPECT_FALSE(write_level_setting(dangling, "nes.xscale", "2", &error));
    // Looks for the Russian word for "link" in the message, so rewording that message means
    // changing this line too.
    EXPECT_NE(error.find("ссылка"), std::string::npos) << error;
    EXPECT_FALSE(g_file_test(path("nowhere.cfg").c_str(), G_FILE_TEST_EXISTS));

    std::string fifo = path("c.nes.cfg");
    // Opening a FIFO for reading normally waits for a writer. There is none here, so a blocking
    // open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_level_file(fifo).state, LevelFileState::not_file); // does not block
    EXPECT_FALSE(write_level_setting(fifo, "nes.xscale", "2", &error));

    // One byte over the limit. The semicolons form a single long comment, so size is the only
    // reason to refuse the file.
    write("d.nes.cfg", std::string(kLevelFileLimit + 1, ';'));
    EXPECT_EQ(read_level_file(path("d.nes.cfg")).state, LevelFileState::too_large);
    EXPECT_FALSE(write_level_setting(path("d.nes.cfg"), "nes.xscale", "2", &error));
    // The refused write must not have cut the file short or added to it.
    EXPECT_EQ(read("d.nes.cfg").size(), kLevelFileLimit + 1);

    // The line break makes the value unwritable, and the refusal must come before any file is
    // created.
    EXPECT_FALSE(write_level_setting(path("e.nes.cfg"), "nes.xscale", "2\nvideo.fs 1", &error));
    EXPECT_FALSE(g_file_test(path("e.nes.cfg").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(read_level_file(path("e.nes.cfg")).state, LevelFileState::missing);
}

TEST_F(LevelFileDisk, AFolderThatCannotBeWrittenLosesNothing) {
    // A folder that cannot be made fails the same way for root as for anyone.
    write("home-file", "x");
    std::string error;
    // The parent "folder" is a regular file, so it can neither be made nor entered.
    EXPECT_FALSE(write_level_setting(path("home-file/g.nes.cfg"), "nes.xscale", "2", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read("home-file"), "x");
    // Root is not held back by permission bits, so the read-only folder below would stop nothing.
    // The checks above have run by then.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    write("pgconfig/g.nes.cfg", "nes.xscale 3\n");
    // Without write permission on the folder, no file in it can be created, renamed or deleted,
    // though the old one can still be read.
    chmod(path("pgconfig").c_str(), 0500);
    EXPECT_FALSE(write_level_setting(path("pgconfig/g.nes.cfg"), "nes.xscale", "2", &error));
    EXPECT_FALSE(error.empty());
    // Removing the only setting would end in deleting the file, which the folder forbids as well.
    EXPECT_FALSE(write_level_setting(path("pgconfig/g.nes.cfg"), "nes.xscale", nullptr, &error));
    // Deleting the folder's contents needs write permission again.
    chmod(path("pgconfig").c_str(), 0700);
    // After both failed writes the old text must be there in full.
    EXPECT_EQ(read("pgconfig/g.nes.cfg"), "nes.xscale 3\n");
}

} // namespace
