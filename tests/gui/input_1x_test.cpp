// The input dialog with a 1.x emulator (the stand-in told to be 1.29, with 1.29's own default
// configuration): 1.x texts shown and written, physical keys whatever the layout, joysticks
// with their 128-bit ids, and only the rows the configuration has.
#include "input/joystick_id.h"
#include "input_helpers.h"

namespace {

using input_test::InputDialogTest;

constexpr guint kShift = GDK_SHIFT_MASK, kCtrl = GDK_CONTROL_MASK;

class Input1xTest : public InputDialogTest {
  protected:
    void prepare() override {
        box_.write_control("version=Starting Mednafen 1.29.0\ncfg=mednafen.cfg-1.29.0-default\n");
        box_.prepare_emulator_files();
    }
};

TEST_F(Input1xTest, CommandKeysShowEveryTermAndCaptureThePhysicalKey) {
    ASSERT_EQ(gui()->emulator_series, EmulatorSeries::v1x);
    open_hotkeys();
    ASSERT_EQ(row_count(), 25);
    const int exit = row_of("exit");
    EXPECT_EQ(cell(exit, 2), "F12, Escape");
    EXPECT_EQ(cell(exit, 3), "Клавиатура");
    EXPECT_EQ(cell(row_of("toggle_fs"), 2), "Alt+Return");
    EXPECT_EQ(cell(row_of("toggle_fps_view"), 2), "Shift+F1");
    EXPECT_EQ(cell(row_of("state_rewind"), 2), "Backspace");

    // q by its hardware keycode: the same key under an English and a Russian layout.
    start_capture(exit);
    press_key(0xFFE3, kCtrl, 37); // Ctrl alone waits for the key
    EXPECT_EQ(gui()->capture_done, 0);
    press_key(0x71, 0, 24);
    EXPECT_EQ(value("command.exit"), "keyboard 0x0 20"); // the whole binding replaced
    EXPECT_EQ(cell(exit, 2), "Q");
    const int save = row_of("save_state");
    start_capture(save);
    press_key(0x6CA, kCtrl | kShift, 24); // Cyrillic_shorti, the Q key of a Russian layout
    EXPECT_EQ(value("command.save_state"), "keyboard 0x0 20+ctrl+shift");
    EXPECT_EQ(cell(save, 2), "Ctrl+Shift+Q");

    // A key without a scancode is ignored and the editor stays open.
    const int help = row_of("toggle_help");
    start_capture(help);
    press_key(0x71, 0, 0);
    press_key(0xFF0A, 0, 109); // KEY_LINEFEED has none
    EXPECT_EQ(gui()->capture_done, 0);
    EXPECT_NE(gui()->input_editable, nullptr);
    press_key(0xFFC9, 0, 96); // F12
    EXPECT_EQ(value("command.toggle_help"), "keyboard 0x0 69");
    EXPECT_EQ(cell(help, 2), "F12");

    close_by_button();
    open_hotkeys();
    EXPECT_EQ(cell(exit, 2), "Q");
    EXPECT_EQ(cell(save, 2), "Ctrl+Shift+Q");
}

TEST_F(Input1xTest, StoredTextsOfEveryKindShowAsWellAsTheyCan) {
    const std::string many = [] {
        std::string text = "keyboard 0x0 4";
        for (int i = 1; i < 50; i++)
            text += " || keyboard 0x0 5";
        return text;
    }();
    struct Case {
        const char* tail;
        std::string value;
        const char* key;
        const char* device;
    };
    const Case cases[] = {
        {"gamepad.up", "keyboard 0x0 82 || joystick 0x0 button_1", "Up, Button 01",
         "Клавиатура, Джойстик"},
        {"gamepad.down", "mouse 0x0 button_left", "button_left", "Мышь"},
        {"gamepad.left", "wheel 0x0 1", "wheel 0x0 1", ""},
        {"gamepad.right", "joystick 0x12345 abs_0+ 8192", "Axis 0 Right", "Джойстик"},
        {"gamepad.select", "keyboard 122 || keyboard 0x0 4", "keyboard 122, A", "Клавиатура"},
        {"gamepad.start", "keyboard 113", "Q", "Клавиатура"}, // 0.9.x text: read that way
        {"gamepad.a", many, nullptr, "Клавиатура"},
    };
    for (const Case& c : cases)
        g_hash_table_insert(gui()->option_values,
                            g_strdup(("nes.input.port1." + std::string(c.tail)).c_str()),
                            g_strdup(c.value.c_str()));
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const int row = row_of(c.tail);
        ASSERT_GE(row, 0);
        if (c.key)
            EXPECT_EQ(cell(row, 2), c.key);
        else
            EXPECT_EQ(cell(row, 2).rfind("A, B, B, ", 0), 0u) << cell(row, 2);
        EXPECT_EQ(cell(row, 3), c.device);
        // Shown, never rewritten: the text stays until a capture replaces it.
        EXPECT_EQ(value("nes.input.port1." + std::string(c.tail)), c.value);
    }
    EXPECT_TRUE(app().changed_list().empty());
}

TEST_F(Input1xTest, AJoystickCaptureWritesTheNewIdAndAHatAxis) {
    const int index = attach_pad(6, 11, 1, "Gamepad F310");
    pad(index).device.has_input_id = true;
    pad(index).device.bustype = 3;
    pad(index).device.vendor = 0x046d;
    pad(index).device.product = 0xc21e;
    pad(index).device.version = 0x2020;
    attach_pad(6, 11, 1, "Gamepad F310"); // the same kind of pad again
    pad(1).device = pad(index).device;
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    EXPECT_NE(app().frontend_log().find("Обнаружен джостик: Gamepad F310 - Уникальный ID: "
                                        "0x0003046dc21e20200008000b00000000\n"
                                        "Обнаружен джостик: Gamepad F310 - Уникальный ID: "
                                        "0x0003046dc21e20200008000b00000001\n"),
              std::string::npos)
        << app().frontend_log();
    struct Case {
        int pad;
        unsigned type;
        int number, value;
        const char* binding;
        const char* label;
    };
    const Case cases[] = {
        {1, JS_EVENT_BUTTON, 3, 1, "joystick 0x0003046dc21e20200008000b00000001 button_3",
         "Button 03"},
        {0, JS_EVENT_AXIS, 6, -32767, "joystick 0x0003046dc21e20200008000b00000000 abs_6-",
         "Axis 6 Left"}, // the hat, on its own axes after the 6 stick axes
        {0, JS_EVENT_AXIS, 7, 32767, "joystick 0x0003046dc21e20200008000b00000000 abs_7+",
         "Axis 7 Down"},
        {1, JS_EVENT_AXIS, 1, -20000, "joystick 0x0003046dc21e20200008000b00000001 abs_1-",
         "Axis 1 Up"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        start_capture(row);
        ASSERT_TRUE(
            move_until([&](bool on) { send_event(c.pad, c.type, c.number, on ? c.value : 0); },
                       [&] { return capture_finished(); }));
        EXPECT_EQ(value("nes.input.port1." + cell(row, 1)), c.binding);
        EXPECT_EQ(cell(row, 2), c.label);
        EXPECT_EQ(cell(row, 3), "Gamepad F310");
        row++;
    }
    close_by_button();
    open_controller(); // read back from the stored texts
    EXPECT_EQ(cell(0, 2), "Button 03");
    EXPECT_EQ(cell(2, 2), "Axis 7 Down");
}

TEST_F(Input1xTest, RowsTheConfigurationLacksAreNotOffered) {
    choose_system("-pcfx", "PC-FX", 11);
    open_controller();
    std::vector<std::string> tails;
    for (int i = 0; i < row_count(); i++)
        tails.push_back(cell(i, 1));
    EXPECT_EQ(tails, (std::vector<std::string>{
                         "gamepad.up", "gamepad.down", "gamepad.left", "gamepad.right", "gamepad.i",
                         "gamepad.ii", "gamepad.iii", "gamepad.iv", "gamepad.v", "gamepad.vi",
                         "gamepad.run", "gamepad.select", "gamepad.mode1", "gamepad.mode2"}))
        << tails.size();
    close_by_button();

    // A row whose option is gone from the configuration is left out; captures still reach the
    // right rows of the list behind the view.
    g_hash_table_remove(gui()->option_values, "nes.input.port1.gamepad.b");
    g_hash_table_remove(gui()->emulator_options, "nes.input.port1.gamepad.b");
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    EXPECT_EQ(row_of("gamepad.b"), -1);
    const int port1_rows = row_count();
    const int select = row_of("gamepad.select");
    ASSERT_GE(select, 0);
    start_capture(select);
    press_key(0x6B, 0, 45); // k
    EXPECT_EQ(value("nes.input.port1.gamepad.select"), "keyboard 0x0 14");
    EXPECT_EQ(cell(select, 2), "K");
    EXPECT_EQ(app().changed_list(), std::vector<std::string>{"-nes.input.port1.gamepad.select"});
    // Port 2 still has its b.
    gtk_notebook_set_current_page(ports(), 1);
    EXPECT_GE(row_of("gamepad.b"), 0);
    EXPECT_EQ(row_count(), port1_rows + 1);
}

} // namespace
