/*
 * Builds a games folder holding ordinary and awkward entries, then feeds argument lists to
 * read_start_args and compares the action, file and error it returns. The folder is shared by the
 * whole table, so the cases only read it. A second test needs no folder and checks the fixed help
 * and version texts.
 */
#include "shell/start_args.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

class StartArgsTest : public TempDir {};

using Action = StartArgs::Action;

TEST_F(StartArgsTest, OptionsAndTheGameFile) {
    write("games/a.nes", "NES");
    // This file exists so that the bare "-dash.nes" case fails for its leading dash, not for a
    // missing file.
    write("games/-dash.nes", "NES");
    write("games/unreadable.nes", "NES");
    ASSERT_EQ(chmod(path("games/unreadable.nes").c_str(), 0), 0);
    // Opening a pipe for reading normally waits for a writer, so a reader that opened it before
    // checking its type could hang here.
    ASSERT_EQ(mkfifo(path("games/pipe.nes").c_str(), 0600), 0);
    ASSERT_EQ(symlink("a.nes", path("games/link.nes").c_str()), 0);
    ASSERT_EQ(symlink("gone.nes", path("games/dangling.nes").c_str()), 0);
    const std::string games = path("games");
    const bool root = geteuid() == 0; // root reads any file

    // Relative names are looked up in the games folder. "./sub/../a.nes" must work although no
    // "sub" exists, so ".." is resolved in the text, while link.nes keeps its own name instead of
    // becoming a.nes. After "--", even "--help" is a file name, hence "not found".
    const struct {
        std::vector<std::string> args;
        Action action;
        const char* file;  // run: the file, relative to the folder; nullptr for none
        const char* error; // fail: the message
    } cases[] = {
        {{}, Action::run, nullptr, nullptr},
        {{"--help"}, Action::help, nullptr, nullptr},
        {{"--version"}, Action::version, nullptr, nullptr},
        {{"a.nes", "--version"}, Action::version, nullptr, nullptr},
        {{"a.nes"}, Action::run, "games/a.nes", nullptr},
        {{games + "/a.nes"}, Action::run, "games/a.nes", nullptr},
        {{"./sub/../a.nes"}, Action::run, "games/a.nes", nullptr},
        {{"link.nes"}, Action::run, "games/link.nes", nullptr},
        {{"--", "-dash.nes"}, Action::run, "games/-dash.nes", nullptr},
        {{"./-dash.nes"}, Action::run, "games/-dash.nes", nullptr},
        {{"--", "--help"}, Action::fail, nullptr, "не найден"},
        {{"-dash.nes"},
         Action::fail,
         nullptr,
         "неизвестный параметр «-dash.nes» (файл, имя которого начинается с «-», указывается "
         "после «--»)"},
        {{"--bogus"}, Action::fail, nullptr, "неизвестный параметр «--bogus»"},
        {{"-"}, Action::fail, nullptr, "не найден"}, // a lone "-" is a file name
        {{"gone.nes"}, Action::fail, nullptr, "не найден"},
        {{"dangling.nes"}, Action::fail, nullptr, "не найден"},
        {{"."}, Action::fail, nullptr, "» — папка, а не файл игры"},
        {{"pipe.nes"}, Action::fail, nullptr, "» — не обычный файл"},
        {{"/dev/null"}, Action::fail, nullptr, "«/dev/null» — не обычный файл"},
        {{"unreadable.nes"},
         root ? Action::run : Action::fail,
         root ? "games/unreadable.nes" : nullptr,
         root ? nullptr : "нельзя прочитать"},
        {{"a.nes", "link.nes"}, Action::fail, nullptr, "можно указать только один файл игры"},
        {{""}, Action::fail, nullptr, "пустое имя файла"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += "[" + arg + "]";
        // Brackets tell an empty argument, shown as "[]", from no arguments at all, shown as
        // nothing.
        SCOPED_TRACE(shown);
        const StartArgs got = read_start_args(c.args, games.c_str());
        EXPECT_EQ(got.action, c.action) << got.error;
        // Cases without a file, failures included, must leave the file empty.
        EXPECT_EQ(got.file, c.file ? path(c.file) : "");
        // Messages are matched by a fragment, but success requires an exactly empty error.
        if (c.error != nullptr)
            EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
        else
            EXPECT_EQ(got.error, "");
    }
}

TEST(StartArgsTexts, HelpAndVersion) {
    EXPECT_EQ(std::string(kStartHelp).rfind("Использование: rovena ", 0), 0u);
    // The two spaces after "--" make the search find the separator's own entry; a bare "--" would
    // already match inside "--help".
    for (const char* option : {"--help", "--version", "--  "})
        EXPECT_NE(std::string(kStartHelp).find(option), std::string::npos) << option;
    EXPECT_STREQ(kStartVersion, "Rovena QEL 0.9\n");
}

} // namespace
