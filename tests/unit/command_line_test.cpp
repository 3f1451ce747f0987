/*
 * Checks how a LaunchCommand becomes a readable line and an argument list, and how arguments are
 * quoted for a shell. Both forms must agree on the order: program, options, the fixed
 * -psx.dbg_level pair, -connect if it applies, and the game last. They differ in that the readable
 * line puts quotes around values and can mask secrets, while the argument list holds the raw
 * values. The shell words are verified by parsing them back with GLib.
 */
#include "launch/command_line.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// A command without options. The game path holds blanks and parentheses, so a form that split or
// altered it would fail in each test that compares the whole result.
LaunchCommand empty_command() {
    LaunchCommand c;
    c.program = "/opt/emu/mednafen";
    c.game = "/games/Some Game (E).nes";
    return c;
}

TEST(CommandLine, EmptySetGivesOnlyTheFixedPieces) {
    LaunchCommand c = empty_command();
    EXPECT_EQ(command_string(c, false),
              "\"/opt/emu/mednafen\" -psx.dbg_level \"0\" \"/games/Some Game (E).nes\"");
    EXPECT_EQ(command_arguments(c),
              (Args{"/opt/emu/mednafen", "-psx.dbg_level", "0", "/games/Some Game (E).nes"}));
}

TEST(CommandLine, FilledSetKeepsItsOrderAndOneValuePerName) {
    LaunchCommand c = empty_command();
    // The options land between the program and -psx.dbg_level in the order given. Dropping the
    // empty host value from the argument list would make "-psx.dbg_level" the value of
    // -netplay.host.
    c.options = {{"-video.fs", "1"},
                 {"-nes.xscale", "2.50"},
                 {"-netplay.nick", "Иван Петров"}, // spaces and UTF-8 stay in one value
                 {"-filesys.path_sav", "/home/user/my saves"},
                 {"-netplay.host", ""}}; // no value: an empty one keeps the pairs aligned
    EXPECT_EQ(command_string(c, false),
              "\"/opt/emu/mednafen\" -video.fs \"1\" -nes.xscale \"2.50\" -netplay.nick "
              "\"Иван Петров\" -filesys.path_sav \"/home/user/my saves\" -netplay.host \"\" "
              "-psx.dbg_level \"0\" \"/games/Some Game (E).nes\"");
    EXPECT_EQ(command_arguments(c),
              (Args{"/opt/emu/mednafen", "-video.fs", "1", "-nes.xscale", "2.50", "-netplay.nick",
                    "Иван Петров", "-filesys.path_sav", "/home/user/my saves", "-netplay.host", "",
                    "-psx.dbg_level", "0", "/games/Some Game (E).nes"}));
}

TEST(CommandLine, ConnectOnlyWhenAskedAndNotStoppingInTheDebugger) {
    // Autostep wins over connect: of the four combinations, only connect without autostep passes
    // -connect.
    const struct {
        bool connect, autostep, passed;
    } cases[] = {
        {false, false, false}, {true, false, true}, {false, true, false}, {true, true, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string("connect ") + (k.connect ? "on" : "off") + ", autostep " +
                     (k.autostep ? "on" : "off"));
        LaunchCommand c = empty_command();
        // The option and the autostep flag are set to agree, as two views of one setting.
        c.options = {{"-debugger.autostepmode", k.autostep ? "1" : "0"}};
        c.connect = k.connect;
        c.autostep = k.autostep;
        EXPECT_EQ(connect_requested(c), k.passed);
        std::string tail = std::string(" -psx.dbg_level \"0\"") + (k.passed ? " -connect" : "") +
                           " \"/games/Some Game (E).nes\"";
        std::string line = command_string(c, false);
        // Guards the subtraction below: with a line shorter than the tail, the unsigned difference
        // would wrap and substr would throw.
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
        Args args = command_arguments(c);
        Args expected = {"/opt/emu/mednafen", "-debugger.autostepmode", k.autostep ? "1" : "0",
                         "-psx.dbg_level", "0"};
        if (k.passed)
            expected.push_back("-connect");
        expected.push_back("/games/Some Game (E).nes");
        EXPECT_EQ(args, expected);
    }
}

TEST(CommandLine, SecretsAreMaskedInTheShownFormOnly) {
    LaunchCommand c = empty_command();
    c.options = {{"-netplay.password", "top secret"},
                 {"-netplay.gamekey", "k\"ey"},
                 {"-netplay.passwordx", "shown"}, // only the two exact names are secret
                 {"-netplay.nick", "top secret"}};
    c.connect = true;
    std::string shown = command_string(c, true);
    EXPECT_EQ(shown, std::string("\"/opt/emu/mednafen\" -netplay.password \"") + kSecretMask +
                         "\" -netplay.gamekey \"" + kSecretMask +
                         "\" -netplay.passwordx \"shown\" -netplay.nick \"top secret\" "
                         "-psx.dbg_level \"0\" -connect \"/games/Some Game (E).nes\"");
    EXPECT_EQ(std::string(kSecretMask).find_first_not_of('*'), std::string::npos);
    EXPECT_NE(command_string(c, false).find("-netplay.password \"top secret\""), std::string::npos);
    // The quote inside the value is printed as it is, so this form is for reading; shell_line is
    // the one that is checked to parse back.
    EXPECT_NE(command_string(c, false).find("-netplay.gamekey \"k\"ey\""), std::string::npos);
    Args args = command_arguments(c);
    // Index 0 is the program, then names and values alternate, so the first two values sit at 2
    // and 4. They stay unmasked because the emulator needs them.
    EXPECT_EQ(args[2], "top secret");
    EXPECT_EQ(args[4], "k\"ey");
}

} // namespace

// What the shell reads back is the argument itself, whatever it holds.
TEST(CommandLine, ShellWordsAreReadBackAsTheArguments) {
    // Words of plain characters stay bare; others go into single quotes. An apostrophe cannot
    // stand inside those, so it closes them, follows escaped and reopens them: it's becomes
    // 'it'\''s'. An empty expected word means that only the reading back is checked.
    const struct {
        std::string argument;
        std::string word;
    } cases[] = {
        {"-video.fs", "-video.fs"},
        {"/usr/games/mednafen", "/usr/games/mednafen"},
        {"0.75", "0.75"},
        {"keyboard 0x0 4 || keyboard 0x0 82", "'keyboard 0x0 4 || keyboard 0x0 82'"},
        {"", "''"},
        {"it's", "'it'\\''s'"},
        {"$HOME `x` \"q\" \\ * ? ~ # ! ; & | < > ( ) [ ]", ""},
        {"/games/Лодка (E).nes", "'/games/Лодка (E).nes'"},
        {"line\nbreak\ttab", "'line\nbreak\ttab'"},
        {"~user", "'~user'"},
        {"-netplay.password", "-netplay.password"},
    };
    std::vector<std::string> all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string word = shell_word(c.argument);
        if (!c.word.empty()) {
            EXPECT_EQ(word, c.word);
        }
        int argc = 0;
        gchar** argv = nullptr;
        ASSERT_TRUE(g_shell_parse_argv(word.c_str(), &argc, &argv, nullptr)) << word;
        // Exactly one word must come back; a blank or operator left unquoted could split the
        // argument.
        ASSERT_EQ(argc, 1);
        EXPECT_EQ(argv[0], c.argument);
        g_strfreev(argv);
        all.push_back(c.argument);
    }
    int argc = 0;
    gchar** argv = nullptr;
    // Joins all the arguments in one line, which shows that neighbouring words do not run
    // together.
    ASSERT_TRUE(g_shell_parse_argv(shell_line(all).c_str(), &argc, &argv, nullptr));
    ASSERT_EQ(size_t(argc), all.size());
    for (size_t i = 0; i < all.size(); i++)
        EXPECT_EQ(argv[i], all[i]);
    g_strfreev(argv);
    EXPECT_EQ(shell_line({"a", "b c"}), "a 'b c'");
    // Compared directly, since g_shell_parse_argv reports an error for a text without words.
    EXPECT_EQ(shell_line({}), "");
}

TEST(CommandLine, TheGameIsAlwaysAbsoluteSoItCannotBeAnOption) {
    const struct {
        const char* path;
        const char* absolute;
    } cases[] = {
        {"-nes.xscale/x.nes", "/home/ann/-nes.xscale/x.nes"},
        {"-", "/home/ann/-"},
        {"games/a b.nes", "/home/ann/games/a b.nes"},
        {"/srv/games/-x.nes", "/srv/games/-x.nes"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(absolute_game_path(c.path, "/home/ann"), c.absolute) << c.path;
}
