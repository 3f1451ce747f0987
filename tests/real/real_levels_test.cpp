// A game's own settings written by the front-end are what the real emulator applies to that
// game, and to that game only: the window of a second game keeps the size of all games.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "harness.h"
#include "real_helpers.h"
#include "settings/levels.h"

namespace {

using namespace real_test;

// The size of the emulator's window ("512x448"), once it has one; "" when none appeared.
std::string window_size(GPid pid) {
    std::string command = "w=$(timeout 20 xdotool search --sync --onlyvisible --pid " +
                          std::to_string(pid) +
                          " | head -n 1) && [ -n \"$w\" ] && sleep 0.3 && "
                          "xdotool getwindowgeometry \"$w\" | sed -n 's/.*Geometry: //p'";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr)
        return "";
    char line[64] = "";
    if (fgets(line, sizeof line, out) == nullptr)
        line[0] = '\0';
    pclose(out);
    std::string size = line;
    while (!size.empty() && (size.back() == '\n' || size.back() == '\r'))
        size.pop_back();
    return size;
}

// Plays `rom` until its window shows, and returns the window's size after ending it with F12.
std::string play(App& app, const std::string& rom) {
    launch(app, rom);
    GPid pid = emulator_child();
    EXPECT_GT(pid, 0) << app.frontend_log();
    if (pid <= 0)
        return "";
    std::string size = window_size(pid);
    EXPECT_TRUE(hold_key_in_window(pid, "F12")) << "no emulator window";
    EXPECT_TRUE(run_until([&] { return app.gui()->executing == 0; }, 20000));
    return size;
}

TEST(RealLevels, AGamesOwnVideoSettingIsAppliedToThatGameOnly) {
    Sandbox box;
    box.use_emulator(real_emulator());
    std::string first = write_test_rom(box, "first.nes");
    std::string second = write_test_rom(box, "second.nes");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app.main_widget("-sound")), FALSE);

    list_and_select_game(app.gui(), first);
    ASSERT_TRUE(select_system(app, "-nes"));
    GtkComboBox* level = GTK_COMBO_BOX(app.main_widget("levelcombo"));
    gtk_combo_box_set_active(level, int(SettingLevel::game));
    ASSERT_EQ(shown_level(app.gui()), SettingLevel::game);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(app.main_widget(".xscale")), 2);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(app.main_widget(".yscale")), 2);
    const std::string file = box.read_file("emu/pgconfig/first.nes.cfg");
    EXPECT_EQ(file, "nes.xscale 2.00\nnes.yscale 2.00\n");
    EXPECT_FALSE(app.changed("-nes.xscale"));

    const std::string small = play(app, first);
    EXPECT_EQ(app.frontend_log().find("***ОШИБКА***"), std::string::npos) << app.frontend_log();
    EXPECT_NE(app.emulator_log().find("pgconfig/first.nes.cfg\"...\n    Loaded 2 valid settings"),
              std::string::npos)
        << app.emulator_log();

    list_and_select_game(app.gui(), second);
    const std::string large = play(app, second);
    // 1.29 draws the NES's 256 x 224 picture at 4 times for all games: the first game's file
    // halves both.
    EXPECT_EQ(small, "512x448");
    EXPECT_EQ(large, "1024x896");
    // The emulator never writes the file, and the configuration keeps the scale of all games.
    EXPECT_EQ(box.read_file("emu/pgconfig/first.nes.cfg"), file);
    EXPECT_NE(box.read_file("emu/mednafen.cfg").find("\nnes.xscale 4.000000\n"), std::string::npos);
}

} // namespace
