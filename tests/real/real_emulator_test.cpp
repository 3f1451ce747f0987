// The front-end against the real emulator (Debian's package), each test in a fresh home: the
// first start, a launch that the user ends, a file the emulator refuses, and the per-user home
// of a system-wide install.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "harness.h"
#include "real_helpers.h"

namespace {

using namespace real_test;

// Launches a game the emulator refuses, with the sound off, and closes its error dialog as a
// user would; false when the run or the dialog never ended.
bool launch_refused_game(App& app, DialogAnswerer& user, const std::string& game) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app.main_widget("-sound")), FALSE);
    user.respond(GTK_RESPONSE_CLOSE);
    launch(app, game);
    return run_until([&] { return app.gui()->executing == 0 && user.done(); }, 20000);
}

TEST(RealEmulator, FirstStartRunsItOnceAndReadsItsConfiguration) {
    Sandbox box;
    box.use_emulator(real_emulator());
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_EQ(app.status_text("sbversion"), "Mednafen 1.29.0");
    EXPECT_EQ(app.gui()->emulator_series, EmulatorSeries::v1x);
    EXPECT_STREQ(app.gui()->emulator_home, box.emu_dir().c_str());
    EXPECT_EQ(box.read_file("emu/stdout.txt").rfind("Starting Mednafen 1.29.0\n", 0), 0u);
    EXPECT_TRUE(box.exists("emu/mednafen.cfg"));
    EXPECT_FALSE(box.exists("emu/mednafen-09x.cfg"));
    // The widgets show the emulator's real values: 1.29's volume is 100, its rate 48000.
    EXPECT_EQ(gtk_range_get_value(GTK_RANGE(app.main_widget("-sound.volume"))), 100.0);
    gchar* rate = gtk_combo_box_get_active_text(GTK_COMBO_BOX(app.main_widget("-sound.rate")));
    EXPECT_STREQ(rate, "48000");
    g_free(rate);
}

TEST(RealEmulator, ALaunchTheUserEndsKeepsTheChangedOptionsInItsConfiguration) {
    Sandbox box;
    box.use_emulator(real_emulator());
    std::string rom = write_test_rom(box, "test.nes");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    // A change on a global page and one on the NES page.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app.main_widget("-sound")), FALSE);
    gtk_range_set_value(GTK_RANGE(app.main_widget("-sound.volume")), 41);
    ASSERT_TRUE(select_system(app, "-nes"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app.system_widget("-nes.clipsides")), TRUE);
    ASSERT_TRUE(app.changed("-sound.volume") && app.changed("-nes.clipsides"));

    launch(app, rom);
    GPid pid = emulator_child();
    ASSERT_GT(pid, 0) << app.frontend_log();
    ASSERT_TRUE(hold_key_in_window(pid, "F12")) << "no emulator window";
    ASSERT_TRUE(run_until([&] { return app.gui()->executing == 0; }, 20000));

    // Ended with 0: no error, the changed list reset as after any good run.
    EXPECT_EQ(app.frontend_log().find("***ОШИБКА***"), std::string::npos) << app.frontend_log();
    EXPECT_EQ(app.changed_list(), (std::vector<std::string>{"-cheats", "-video.fs"}));
    std::string cfg = box.read_file("emu/mednafen.cfg");
    for (const char* line : {"\nsound 0\n", "\nsound.volume 41\n", "\nnes.clipsides 1\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line;
    EXPECT_NE(app.emulator_log().find("ROM CRC32:"), std::string::npos) << app.emulator_log();
}

TEST(RealEmulator, AFileItCannotReadShowsItsOwnLastLine) {
    Sandbox box;
    box.use_emulator(real_emulator());
    box.write_file("notes.txt", "These are not the games you are looking for.\n");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    DialogAnswerer user;
    ASSERT_TRUE(launch_refused_game(app, user, box.root() + "/notes.txt"));
    // The emulator's own line, then what it means.
    EXPECT_EQ(user.texts(),
              std::vector<std::string>{"Ошибка Mednafen: Unrecognized file format.\nMednafen не "
                                       "узнал формат файла: это не образ игры или игра системы, "
                                       "которую он не поддерживает."});
    EXPECT_NE(app.emulator_log().find("Unrecognized file format.\n"), std::string::npos);
    EXPECT_NE(app.frontend_log().find("***ОШИБКА***: Ошибка Mednafen: Unrecognized file format."),
              std::string::npos);
}

// A Lynx game needs the console's boot ROM; the emulator's error names the missing file and the
// dialog says in Russian what to do.
TEST(RealEmulator, AMissingFirmwareFileIsExplained) {
    Sandbox box;
    box.use_emulator(real_emulator());
    // A Lynx cartridge header (magic, bank sizes, version, name, maker, rotation), then 64 KiB.
    std::string game("LYNX\x00\x01\x00\x00\x01\x00", 10);
    game += std::string(32 + 16 + 6, '\0');
    game += std::string(0x100 * 256, '\0');
    box.write_file("game.lnx", game);
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    DialogAnswerer user;
    ASSERT_TRUE(launch_refused_game(app, user, box.root() + "/game.lnx"));
    ASSERT_EQ(user.texts().size(), 1u);
    const std::string firmware = std::string(app.gui()->emulator_home) + "/firmware";
    EXPECT_EQ(user.texts()[0], "Ошибка Mednafen: Error opening file \"" + firmware +
                                   "/lynxboot.img\": No such file or directory\nНе найден файл "
                                   "BIOS (прошивки) «lynxboot.img»: положите его в папку «" +
                                   firmware + "» или укажите его на странице системы.");
}

TEST(RealEmulator, ASystemWideInstallKeepsItsFilesInTheUsersHome) {
    // The emulator where the distribution puts it; its folder is never the home.
    Sandbox box;
    box.no_emulator();
    box.write_file("config/placeholder", "");
    std::string home = box.root() + "/user/.mednafen";
    g_setenv("MEDNAFEN_HOME", home.c_str(), TRUE);
    write_prefs_bin(real_emulator());
    {
        App app;
        ASSERT_EQ(app.status(), 0);
        EXPECT_STREQ(app.gui()->bin_path, real_emulator().c_str());
        EXPECT_STREQ(app.gui()->emulator_home, home.c_str());
        EXPECT_EQ(app.status_text("sbversion"), "Mednafen 1.29.0");
        struct stat st;
        ASSERT_EQ(stat(home.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(box.exists("user/.mednafen/mednafen.cfg"));
        EXPECT_STREQ(app.gui()->cfg_path, (home + "/mednafen.cfg").c_str());
    }

    // A home that cannot be made: the error, status 1, nothing written.
    box.write_file("blocker", "a file, not a folder");
    std::string blocked = box.root() + "/blocker";
    g_setenv("MEDNAFEN_HOME", blocked.c_str(), TRUE);
    write_prefs_bin(real_emulator());
    std::string prefs_before = read_path(box.prefs_file());
    FailedStart start = start_closing_errors();
    g_unsetenv("MEDNAFEN_HOME");
    std::string message =
        "Ошибка: Не удалось создать папку Mednafen: " + blocked + ": " + g_strerror(ENOTDIR) + "\n";
    EXPECT_EQ(start.status, 1);
    EXPECT_EQ(start.dialogs, std::vector<std::string>{message});
    EXPECT_EQ(start.out, message);
    EXPECT_EQ(read_path(box.prefs_file()), prefs_before);
}

} // namespace
