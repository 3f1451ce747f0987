// Bindings captured in the input dialog and honoured by the real emulator (1.29): the exit
// command moved to Q, under an English and a Russian layout, and a NES pad key stored in the
// emulator's own 1.x form.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "input_helpers.h"
#include "real_helpers.h"

namespace {

using namespace real_test;

class RealBindings : public input_test::InputDialogTest {
  protected:
    void prepare() override { box_.use_emulator(real_emulator()); }
    void TearDown() override {
        InputDialogTest::TearDown();
        if (layout_changed_) {
            EXPECT_EQ(system("setxkbmap -layout us"), 0);
            // GDK takes the new keymap from the X server's notice.
            run_until([] { return false; }, 200);
        }
    }
    void use_layout(const char* layout) {
        const std::string command = std::string("setxkbmap -layout ") + layout;
        ASSERT_EQ(system(command.c_str()), 0) << command;
        layout_changed_ = true;
        run_until([] { return false; }, 200);
    }
    // The hardware keycode the current layout gives a keyval, as a key press would carry it.
    int keycode_of(guint keyval) {
        GdkKeymapKey* keys = nullptr;
        gint n = 0;
        int keycode = -1;
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n) && n > 0)
            keycode = int(keys[0].keycode);
        g_free(keys);
        return keycode;
    }

    // Binds the exit command to the key of `keyval`, launches the test ROM, and checks that
    // F12 no longer ends the emulator and that `xdotool_key` held in its window does, with 0.
    void exit_by(guint keyval, const char* xdotool_key) {
        ASSERT_EQ(gui()->emulator_series, EmulatorSeries::v1x);
        const std::string rom = write_test_rom(box_, "test.nes");
        ASSERT_EQ(keycode_of(keyval), 24) << "the Q key";
        open_hotkeys();
        start_capture(row_of("exit"));
        press_key(keyval, 0, keycode_of(keyval));
        EXPECT_EQ(value("command.exit"), "keyboard 0x0 20");
        EXPECT_EQ(cell(row_of("exit"), 2), "Q");
        close_by_button();

        launch(app(), rom);
        const GPid pid = emulator_child();
        ASSERT_GT(pid, 0) << app().frontend_log();
        ASSERT_TRUE(hold_key_in_window(pid, "F12")) << "no emulator window";
        EXPECT_FALSE(run_until([&] { return gui()->executing == 0; }, 1500))
            << "F12 still ended it";
        ASSERT_TRUE(hold_key_in_window(pid, xdotool_key));
        ASSERT_TRUE(run_until([&] { return gui()->executing == 0; }, 20000));
        EXPECT_EQ(app().frontend_log().find("***ОШИБКА***"), std::string::npos)
            << app().frontend_log();
        EXPECT_NE(box_.read_file("emu/mednafen.cfg").find("\ncommand.exit keyboard 0x0 20\n"),
                  std::string::npos);
    }

    bool layout_changed_ = false;
};

TEST_F(RealBindings, TheExitCommandCapturedAsQEndsTheEmulatorAndF12NoLonger) {
    exit_by(0x71, "q");
}

TEST_F(RealBindings, TheSameUnderARussianLayout) {
    use_layout("ru");
    // The Q key of a Russian layout; "xdotool key q" would type through a spare keycode.
    exit_by(0x6CA, "Cyrillic_shorti");
}

TEST_F(RealBindings, ANesPadKeyIsPassedAndStoredInThe1xForm) {
    const std::string rom = write_test_rom(box_, "test.nes");
    ASSERT_TRUE(select_system(app(), "-nes"));
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    const int a = row_of("gamepad.a");
    ASSERT_GE(a, 0);
    start_capture(a);
    ASSERT_EQ(keycode_of(0x6B), 45) << "the K key";
    press_key(0x6B, 0, 45);
    EXPECT_EQ(value("nes.input.port1.gamepad.a"), "keyboard 0x0 14");
    close_by_button();

    launch(app(), rom);
    const GPid pid = emulator_child();
    ASSERT_GT(pid, 0) << app().frontend_log();
    ASSERT_TRUE(hold_key_in_window(pid, "F12")) << "no emulator window";
    ASSERT_TRUE(run_until([&] { return gui()->executing == 0; }, 20000));
    EXPECT_NE(
        box_.read_file("emu/mednafen.cfg").find("\nnes.input.port1.gamepad.a keyboard 0x0 14\n"),
        std::string::npos);
    const std::string out = box_.read_file("emu/stdout.txt") + app().emulator_log();
    EXPECT_EQ(out.find("is not an acceptable string"), std::string::npos) << out;
    EXPECT_EQ(app().frontend_log().find("***ОШИБКА***"), std::string::npos) << app().frontend_log();
}

} // namespace
