// Which override file wins over a passed option, and where a firmware file is looked for, on
// small files in a temporary home.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <glib/gstdio.h>

#include <cstdlib>
#include <string>

#include "launch/overrides.h"
#include "settings/firmware.h"

namespace {

class Home : public testing::Test {
  protected:
    Home() {
        // The six X are replaced to make a unique folder, so parallel runs do not share a home.
        // The returned string belongs to the caller, hence the copy and the g_free.
        gchar* dir = g_dir_make_tmp("rovena-home-XXXXXX", nullptr);
        root_ = dir;
        g_free(dir);
        g_mkdir((root_ + "/pgconfig").c_str(), 0700);
        g_mkdir((root_ + "/firmware").c_str(), 0700);
    }
    ~Home() override {
        // Permissions are given back first, because rm cannot empty a folder it may not write to
        // or search. With the semicolon the status is that of rm alone.
        std::string command = "chmod -R u+rwx '" + root_ + "'; rm -rf '" + root_ + "'";
        if (system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << root_;
    }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // ASSERT_TRUE returns from this helper only: a failed write is recorded, but the calling test
    // goes on.
    void write(const std::string& relative, const std::string& text) {
        ASSERT_TRUE(
            g_file_set_contents(path(relative).c_str(), text.data(), gssize(text.size()), nullptr));
    }
    // The game's path is only text, since no game file is created under /games. An empty module
    // stands for a game whose module is not known.
    OverrideContext context(const std::string& game, const std::string& module = "nes") const {
        return {root_, root_ + "/pgconfig", module, "/games/" + game};
    }
    std::string root_;
};

TEST(OverrideNames, ModulesAndBases) {
    // A dot is not enough to make a module: "nes" and "pce_fast" are taken from the part before
    // it, while "video" gives an empty result.
    EXPECT_EQ(option_module("-nes.special"), "nes");
    EXPECT_EQ(option_module("-pce_fast.cdbios"), "pce_fast");
    EXPECT_EQ(option_module("-video.fs"), "");
    EXPECT_EQ(option_module("-cheats"), "");
    EXPECT_EQ(game_file_base("/g/Mega Man (E).nes"), "Mega Man (E)");
    // Only the last extension is cut, so "archive.v2.zip" keeps ".v2". A name that is nothing but
    // an extension stays whole, so the base does not become empty.
    EXPECT_EQ(game_file_base("/g/archive.v2.zip"), "archive.v2");
    EXPECT_EQ(game_file_base("/g/noextension"), "noextension");
    EXPECT_EQ(game_file_base("/g/.nes"), ".nes");
}

TEST(OverrideNames, TheGamesModuleOnlyWhereItsExtensionTellsIt) {
    // The extension is compared without regard to case, as .FDS shows. It gives no module where it
    // leaves the choice open, as .pce does between pce and pce_fast, or .zip, which may hold
    // anything. The last case has its dot in the folder, which must not be taken for an extension.
    const struct {
        const char* game;
        const char* module;
    } cases[] = {
        {"/g/Mega Man (E).nes", "nes"},
        {"/g/ZELDA.FDS", "nes"},
        {"/g/Tetris.gb", "gb"},
        {"/g/Pokemon.gbc", "gb"},
        {"/g/Metroid.gba", "gba"},
        {"/g/Sonic.gen", "md"},
        {"/g/Sonic.md", "md"},
        {"/g/Alien.lnx", "lynx"},
        {"/g/Tennis.vb", "vb"},
        {"/g/Klonoa.wsc", "wswan"},
        {"/g/Shinobi.gg", "gg"},
        {"/g/Wonder.sms", "sms"},
        {"/g/Bomberman.pce", ""},
        {"/g/Mario.sfc", ""},
        {"/g/Ridge Racer.cue", ""},
        {"/g/pack.zip", ""},
        {"/g/readme", ""},
        {"/g.nes/readme", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game_module_of(c.game), c.module) << c.game;
}

TEST(OverrideNames, SettingLinesOfAFile) {
    const char text[] = ";nes.special hq2x\nnes.special hq2x\r\n\nvideo.fs\n  indented 1\n"
                        "sound.volume \xff\xfe\n";
    // The size leaves out the terminating zero. Comment lines, empty lines and indented lines give
    // no name, a setting without a value still does, and bytes that are not UTF-8 in a value do
    // not spoil its name.
    std::set<std::string> names = override_setting_names(text, sizeof text - 1);
    EXPECT_EQ(names, (std::set<std::string>{"nes.special", "video.fs", "sound.volume"}));
}

TEST_F(Home, TheFileThatWinsForEachOption) {
    std::string spaced = "Mega Man (E) \xe9t\xe9.nes"; // spaces and Latin-1 bytes
    write("nes.cfg", "nes.special hq2x\nvideo.fs 1\n");
    write("pgconfig/Mega Man (E) \xe9t\xe9.nes.cfg", "nes.special none\nnes.stretch full\n");
    write("psx.cfg", "psx.bios_eu x.bin\n");
    struct Case {
        const char* option;
        std::string system;
        std::string expected; // relative to the home, "" for none
    } cases[] = {
        {"-nes.special", "nes", "pgconfig/Mega Man (E) \xe9t\xe9.nes.cfg"}, // both: per-game wins
        {"-nes.stretch", "nes", "pgconfig/Mega Man (E) \xe9t\xe9.nes.cfg"}, // game file only
        {"-video.fs", "nes", "nes.cfg"}, // module file only, the module of the game
        {"-video.fs", "psx", ""},        // another module's file does not apply
        {"-video.fs", "", ""},           // module unknown: nothing is claimed
        {"-nes.xscale", "nes", ""},      // neither
        {"-psx.bios_eu", "", "psx.cfg"}, // the option's own module, the game's unknown
        {"-psx.bios_eu", "nes", ""},     // the game's module reads only its own files
        {"-nes.special", "gb", ""},      // a NES option while a Game Boy game loads
        {"-nes.special", "", "pgconfig/Mega Man (E) \xe9t\xe9.nes.cfg"},
        {"-sound.volume", "nes", ""},
    };
    for (const Case& c : cases) {
        // A new object for each case, so nothing read for one game's context can answer for
        // another.
        OverrideFiles files(context(spaced, c.system));
        // An empty expectation must stay empty, because path("") would give the home folder with a
        // slash after it.
        std::string expected = c.expected.empty() ? "" : path(c.expected);
        EXPECT_EQ(files.overriding_file(c.option), expected) << c.option << " " << c.system;
    }
}

TEST_F(Home, BadOverrideFilesCountAsAbsentWithoutBlocking) {
    // A folder, a FIFO nobody writes to, an unreadable file, a dangling link.
    g_mkdir(path("nes.cfg").c_str(), 0700);
    // A plain blocking open of a FIFO for reading waits until a writer appears, and none does in
    // this test.
    ASSERT_EQ(mkfifo(path("psx.cfg").c_str(), 0600), 0);
    write("pce.cfg", "pce.cdbios x\n");
    chmod(path("pce.cfg").c_str(), 0);
    ASSERT_EQ(symlink("nowhere", path("gba.cfg").c_str()), 0);
    OverrideFiles files(context("g.nes"));
    EXPECT_EQ(files.overriding_file("-nes.special"), "");
    EXPECT_EQ(files.overriding_file("-psx.bios_eu"), "");
    // Root reads files whatever their permission bits say, so mode 0 makes the file unreadable
    // only for other users.
    if (geteuid() != 0) {
        EXPECT_EQ(files.overriding_file("-pce.cdbios"), "");
    }
    EXPECT_EQ(files.overriding_file("-gba.bios"), "");
}

TEST_F(Home, AHugeOverrideFileIsReadOnlyAsFarAsTheLimit) {
    std::string text = "nes.special hq2x\n";
    // The first line takes 17 bytes and this one kOverrideReadLimit more, so with its line end
    // nes.stretch starts 18 bytes past the limit. The setting before the long line must still be
    // found.
    text += std::string(kOverrideReadLimit, 'x'); // one enormous line
    text += "\nnes.stretch full\n";
    write("nes.cfg", text);
    OverrideFiles files(context("g.nes"));
    EXPECT_EQ(files.overriding_file("-nes.special"), path("nes.cfg"));
    EXPECT_EQ(files.overriding_file("-nes.stretch"), ""); // beyond what is read
}

TEST_F(Home, FirmwareIsLookedForWhereTheEmulatorLooks) {
    write("firmware/scph5501.bin", "bios");
    write("elsewhere.bin", "bios");
    g_mkdir(path("firmware/folder.bin").c_str(), 0700);
    ASSERT_EQ(mkfifo(path("firmware/fifo.bin").c_str(), 0600), 0);
    // Expected as missing and not as a kind of its own, because the check follows the link to a
    // target that does not exist.
    ASSERT_EQ(symlink("gone.bin", path("firmware/dangling.bin").c_str()), 0);
    g_mkdir(path("bios").c_str(), 0700);
    write("bios/own.bin", "bios");
    // An empty folder falls back to "firmware", a relative one is taken from the home and an
    // absolute one is used as it stands. An absolute file name ignores the folder altogether.
    struct Case {
        std::string folder;
        std::string name;
        std::string looked_at; // relative to the home unless absolute
        PathKind kind;
    } cases[] = {
        {"firmware", "scph5501.bin", "firmware/scph5501.bin", PathKind::file},
        {"", "scph5501.bin", "firmware/scph5501.bin", PathKind::file},
        {"firmware", "scph5500.bin", "firmware/scph5500.bin", PathKind::missing},
        {"firmware", path("elsewhere.bin"), "elsewhere.bin", PathKind::file},
        {"bios", "own.bin", "bios/own.bin", PathKind::file},
        {path("bios"), "own.bin", "bios/own.bin", PathKind::file},
        {"firmware", "folder.bin", "firmware/folder.bin", PathKind::folder},
        {"firmware", "fifo.bin", "firmware/fifo.bin", PathKind::other},
        {"firmware", "dangling.bin", "firmware/dangling.bin", PathKind::missing},
    };
    for (const Case& c : cases) {
        FirmwareCheck check = check_firmware(root_, c.folder.c_str(), c.name.c_str());
        EXPECT_EQ(check.path, path(c.looked_at)) << c.name;
        EXPECT_EQ(check.kind, c.kind) << c.name;
        // Only a regular file counts as found. A folder or a FIFO of the right name exists but
        // still has to produce a warning, just as a missing file does.
        EXPECT_EQ(check.found(), c.kind == PathKind::file) << c.name;
        std::string warning = firmware_warning(check);
        EXPECT_EQ(warning.empty(), check.found()) << c.name;
        // The warning must contain the full path that was tried, so that the user can see where
        // the file was expected.
        if (!warning.empty()) {
            EXPECT_NE(warning.find(path(c.looked_at)), std::string::npos) << warning;
        }
    }
    // An option that names no firmware counts as found, although there is no file, so it gives no
    // warning.
    FirmwareCheck unnamed = check_firmware(root_, "firmware", "");
    EXPECT_TRUE(unnamed.found());
    EXPECT_EQ(firmware_warning(unnamed), "");
}

} // namespace
