// The input dialog at a game's level: it shows the bindings of that level, a capture goes into
// the game's file, and "Очистить назначение" removes its line so the binding of the level below
// shows again.
#include <string>

#include "input/capture.h"
#include "input_helpers.h"
#include "settings/levels.h"

namespace {

using input_test::InputDialogTest;

TEST_F(InputDialogTest, AtAGamesLevelTheBindingsAreTheGamesOwn) {
    box().write_file("games/Game.nes", "");
    box().write_file("emu/pgconfig/Game.nes.cfg",
                     "; my pad\nnes.input.port1.gamepad.b keyboard 97\n");
    list_and_select_game(gui(), box().root() + "/games/Game.nes");
    ASSERT_TRUE(select_system(app(), "-nes"));
    open_controller();
    const int a = row_of("gamepad.a"), b = row_of("gamepad.b");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const std::string configured_a = cell(a, 2), configured_b = cell(b, 2);
    EXPECT_EQ(configured_a, "Z");
    close_by_button();

    gtk_combo_box_set_active(GTK_COMBO_BOX(app().main_widget("levelcombo")),
                             int(SettingLevel::game));
    ASSERT_EQ(shown_level(gui()), SettingLevel::game);
    open_controller();
    EXPECT_EQ(cell(b, 2), "A"); // the game's file
    EXPECT_EQ(cell(a, 2), configured_a);

    // A capture goes into the game's file, not into the command line.
    start_capture(a);
    press_key(0x71); // q
    EXPECT_EQ(cell(a, 2), "Q");
    EXPECT_EQ(box().read_file("emu/pgconfig/Game.nes.cfg"),
              "; my pad\nnes.input.port1.gamepad.b keyboard 97\nnes.input.port1.gamepad.a keyboard "
              "113\n");
    EXPECT_FALSE(app().changed("-nes.input.port1.gamepad.a"));
    EXPECT_EQ(value("nes.input.port1.gamepad.a"), "keyboard 122");

    // Clearing at this level removes the line: the binding of all games shows again.
    clear_input_binding(gui(), std::to_string(b).c_str());
    EXPECT_EQ(cell(b, 2), configured_b);
    EXPECT_EQ(box().read_file("emu/pgconfig/Game.nes.cfg"),
              "; my pad\nnes.input.port1.gamepad.a keyboard 113\n");
    EXPECT_FALSE(app().changed("-nes.input.port1.gamepad.b"));
    close_by_button();

    // For all games the dialog shows the configuration's bindings again.
    gtk_combo_box_set_active(GTK_COMBO_BOX(app().main_widget("levelcombo")),
                             int(SettingLevel::all_games));
    open_controller();
    EXPECT_EQ(cell(a, 2), configured_a);
}

} // namespace
