// Captures of keys and joystick events in the input dialog, on real widgets with fake joysticks
// that feed joydev records through pipes.
#include <cinttypes>

#include "input/joystick_id.h"
#include "input_helpers.h"
#include "launch/launch.h"

namespace {

using input_test::InputDialogTest;

constexpr guint kShift = GDK_SHIFT_MASK, kCtrl = GDK_CONTROL_MASK, kAlt = GDK_MOD1_MASK;

std::string joystick_text(uint64_t id, uint32_t code) {
    g_autofree char* text = g_strdup_printf("joystick %016" PRIx64 " %08" PRIx32, id, code);
    return text;
}

TEST_F(InputDialogTest, CommandKeysCaptureModifiersAndSwallowKeysWithoutName) {
    open_hotkeys();
    const int row = row_of("toggle_help");
    start_capture(row);
    EXPECT_EQ(cell(row, 2), "F1"); // the editor is empty, the row keeps its text meanwhile

    press_key(0xFFE3, kCtrl); // Ctrl alone is no binding
    press_key(0x00E9);        // nor is a Latin-1 letter
    EXPECT_EQ(gui()->capture_done, 0);
    EXPECT_NE(gui()->input_editable, nullptr);

    press_key(0xFFBE, kCtrl | kAlt | kShift); // F1
    EXPECT_EQ(gui()->capture_done, 1);
    EXPECT_EQ(gui()->input_editable, nullptr); // the editing ended
    EXPECT_EQ(cell(row, 2), "Ctrl+Alt+Shift+F1");
    EXPECT_EQ(cell(row, 3), "Клавиатура");
    EXPECT_EQ(value("command.toggle_help"), "keyboard 282+ctrl+alt+shift");
    EXPECT_EQ(app().changed_list(), std::vector<std::string>{"-command.toggle_help"});

    const int other = row_of("save_state");
    start_capture(other);
    press_key(0x21, kShift); // "!" is bound as Shift+1
    EXPECT_EQ(value("command.save_state"), "keyboard 49+shift");
    EXPECT_EQ(cell(other, 2), "Shift+1");

    // Closed and opened again, the rows show the same texts from the stored values.
    close_by_button();
    open_hotkeys();
    EXPECT_EQ(cell(row, 2), "Ctrl+Alt+Shift+F1");
    EXPECT_EQ(cell(other, 2), "Shift+1");
}

TEST_F(InputDialogTest, ControllerKeysIgnoreModifiers) {
    choose_system("-snesfaust", "Super Nintendo (Faust)", 14);
    open_controller();
    gtk_notebook_set_current_page(ports(), 1);
    struct Case {
        guint keyval, state;
        const char* binding;
        const char* label;
    };
    const Case cases[] = {
        {0x21, kShift, "keyboard 33", "!"},   {0xFFE1, kShift, "keyboard 304", "Left Shift"},
        {0x41, kShift, "keyboard 97", "A"},   {0xFF8D, 0, "keyboard 271", "Numpad Enter"},
        {0x06C1, 0, "keyboard 285", "F4"}, // a letter of a Cyrillic layout
        {0xFF52, 0, "keyboard 273", "Up"}, // arrow keys reach the capture, not the editor
        {0xFF1B, 0, "keyboard 27", "Escape"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        start_capture(row);
        press_key(0x25, kShift); // percent: no name, swallowed
        EXPECT_EQ(gui()->capture_done, 0);
        press_key(c.keyval, c.state);
        const std::string key = "snes_faust.input.port2." + cell(row, 1);
        EXPECT_EQ(value(key), c.binding);
        EXPECT_TRUE(app().changed(("-" + key).c_str()));
        EXPECT_EQ(cell(row, 2), c.label);
        EXPECT_EQ(cell(row, 3), "Клавиатура");
        row++;
    }
    for (const std::string& name : app().changed_list())
        EXPECT_EQ(name.rfind("-snes_faust.input.port2.gamepad.", 0), 0u) << name;
}

TEST_F(InputDialogTest, ButtonsAxesAndHatsOfAFakePad) {
    ASSERT_GE(attach_pad(2, 12, 2), 0);
    choose_system("-md", "Sega Mega Drive", 9);
    open_controller();
    ASSERT_GE(gui()->joysticks[0].fd, 0);
    const uint64_t id = gui()->joysticks[0].unique_id;
    EXPECT_EQ(id, CalcOldStyleID(2, 0, 2, 12));
    const std::string device = gui()->joysticks[0].name;

    // Hat 0 is joydev's axes 2 and 3, hat 1 axes 4 and 5.
    struct Case {
        const char* what;
        unsigned type;
        int number, value;
        uint32_t code;
        const char* label;
    };
    const Case cases[] = {
        {"button 3", JS_EVENT_BUTTON, 3, 1, 0x3, "Button 03"},
        {"axis 1 down", JS_EVENT_AXIS, 1, 20000, 0x8001, "Axis 1 Down"},
        {"axis 1 up", JS_EVENT_AXIS, 1, -16385, 0xC001, "Axis 1 Up"},
        {"axis 0 right", JS_EVENT_AXIS, 0, 32767, 0x8000, "Axis 0 Right"},
        {"hat 0 up", JS_EVENT_AXIS, 3, -32767, 0xC003, "Axis 3 Up"},
        {"hat 0 right", JS_EVENT_AXIS, 2, 32767, 0x8002, "Axis 2 Right"},
        {"hat 1 left", JS_EVENT_AXIS, 4, -32767, 0xC004, "Axis 4 Left"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_capture(row);
        ASSERT_TRUE(move_until([&](bool on) { send_event(0, c.type, c.number, on ? c.value : 0); },
                               [&] { return capture_finished(); }));
        const std::string key = "md.input.port1." + cell(row, 1);
        EXPECT_EQ(value(key), joystick_text(id, c.code));
        EXPECT_TRUE(app().changed(("-" + key).c_str()));
        EXPECT_EQ(cell(row, 2), c.label);
        EXPECT_EQ(cell(row, 3), device);
        EXPECT_EQ(gui()->input_editable, nullptr);
        row++;
    }
}

TEST_F(InputDialogTest, HalfDeflectionReleasesAndTheInitialStateAreIgnored) {
    ASSERT_GE(attach_pad(2, 4, 1), 0);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    const std::string before = cell(0, 2);
    start_capture(0);
    // Moved for a while only to exactly half deflection: nothing is taken.
    int step = 0;
    EXPECT_FALSE(move_until(
        [&](bool on) {
            move_axis(0, step % 2, on ? (step % 4 < 2 ? 16384 : -16384) : 0);
            step++;
        },
        [&] { return capture_taken(); }, 600));
    EXPECT_EQ(gui()->capture_done, 0);
    move_axis(0, 0, 0);
    move_axis(0, 1, 0);

    // Nor do released buttons and the state joydev reports when a node is opened.
    EXPECT_FALSE(move_until(
        [&](bool on) {
            press_button(0, 1, false);
            send_event(0, JS_EVENT_BUTTON | JS_EVENT_INIT, 2, on ? 1 : 0);
            send_event(0, JS_EVENT_AXIS | JS_EVENT_INIT, 0, on ? 32767 : -32767);
        },
        [&] { return capture_taken(); }, 300));
    EXPECT_EQ(cell(0, 2), before);
    EXPECT_TRUE(app().changed_list().empty());

    // One step beyond half deflection counts.
    ASSERT_TRUE(move_until([&](bool on) { move_axis(0, 0, on ? -16385 : 0); },
                           [&] { return capture_finished(); }));
    EXPECT_EQ(cell(0, 2), "Axis 0 Left");
    EXPECT_EQ(value("nes.input.port1.gamepad.up"),
              joystick_text(gui()->joysticks[0].unique_id, 0xC000));
}

TEST_F(InputDialogTest, MegaDrivePort5ModeToAPadAxisAndACommandKeyReachTheEmulator) {
    ASSERT_GE(attach_pad(4, 8, 1), 0);
    open_hotkeys();
    const int help = row_of("toggle_help");
    start_capture(help);
    press_key(0xFFBE, kCtrl | kAlt | kShift);
    close_by_button();

    choose_system("-md", "Sega Mega Drive", 9);
    open_controller();
    gtk_notebook_set_current_page(ports(), 4);
    EXPECT_STREQ(gui()->input_port, "port5.");
    const int mode = row_of("gamepad6.mode");
    ASSERT_EQ(mode, 17);
    start_capture(mode);
    ASSERT_TRUE(move_until([&](bool on) { move_axis(0, 3, on ? -30000 : 0); },
                           [&] { return capture_finished(); }));
    const uint64_t id = gui()->joysticks[0].unique_id;
    EXPECT_EQ(value("md.input.port5.gamepad6.mode"), joystick_text(id, 0xC003));
    EXPECT_EQ(cell(mode, 2), "Axis 3 Up");
    const std::string device = cell(mode, 3);
    close_by_button();

    // Both rows read back the same texts from what was stored.
    open_hotkeys();
    EXPECT_EQ(cell(help, 2), "Ctrl+Alt+Shift+F1");
    close_by_button();
    open_controller();
    gtk_notebook_set_current_page(ports(), 4);
    EXPECT_EQ(cell(mode, 2), "Axis 3 Up");
    EXPECT_EQ(cell(mode, 3), device);

    const std::vector<std::string> changed = app().changed_list();
    EXPECT_EQ(changed,
              (std::vector<std::string>{"-command.toggle_help", "-md.input.port5.gamepad6.mode"}));
    EXPECT_EQ(value("command.toggle_help"), "keyboard 282+ctrl+alt+shift");
    const std::string mode_binding = value("md.input.port5.gamepad6.mode");
    close_by_button();

    // Launched, the emulator gets both bindings, each option followed by its value.
    box().write_file("games/sonic.md", "rom");
    replace_string(gui()->rom_path, g_strdup((box().root() + "/games/sonic.md").c_str()));
    gtk_button_clicked(GTK_BUTTON(gui()->play_button));
    ASSERT_TRUE(run_until([&] { return gui()->executing == 0 && box().emulator_runs() > 0; }));
    const std::vector<std::string> args = box().last_arguments();
    EXPECT_EQ(argument_after(args, "-command.toggle_help"), "keyboard 282+ctrl+alt+shift");
    EXPECT_EQ(argument_after(args, "-md.input.port5.gamepad6.mode"), mode_binding);

    // The emulator saved them; the next opening reads its configuration again and shows them.
    open_hotkeys();
    EXPECT_EQ(gui()->cfg_stale, 0);
    EXPECT_EQ(value("command.toggle_help"), "keyboard 282+ctrl+alt+shift");
    EXPECT_EQ(cell(help, 2), "Ctrl+Alt+Shift+F1");
}

TEST_F(InputDialogTest, AKeyFirstWinsOverAJoystickEventThatFollows) {
    ASSERT_GE(attach_pad(2, 4, 0), 0);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    start_capture(4);
    press_key(0x6B); // k
    EXPECT_EQ(value("nes.input.port1.gamepad.a"), "keyboard 107");
    // The thread still waits; the pad's press ends it and stores nothing.
    ASSERT_TRUE(
        move_until([&](bool on) { press_button(0, 1, on); }, [&] { return capture_finished(); }));
    EXPECT_EQ(value("nes.input.port1.gamepad.a"), "keyboard 107");
    EXPECT_EQ(cell(4, 2), "K");
    EXPECT_EQ(cell(4, 3), "Клавиатура");
}

TEST_F(InputDialogTest, AJoystickEventFirstMakesLaterKeysDoNothing) {
    ASSERT_GE(attach_pad(2, 4, 0), 0);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    start_capture(4);
    // Pressed and held: the capture is taken, the binding waits for the release. (A press
    // may be missed while the thread starts, hence the repeated movement.)
    ASSERT_TRUE(
        move_until([&](bool on) { press_button(0, 2, on); }, [&] { return capture_taken(); }));
    press_key(0x6B);
    EXPECT_EQ(gui()->capture_done, 0);
    EXPECT_EQ(value("nes.input.port1.gamepad.a"), "keyboard 122");
    press_button(0, 2, 0);
    ASSERT_TRUE(run_until([&] { return capture_finished(); }));
    const uint64_t id = gui()->joysticks[0].unique_id;
    EXPECT_EQ(value("nes.input.port1.gamepad.a"), joystick_text(id, 2));
    EXPECT_EQ(cell(4, 2), "Button 02");
}

TEST_F(InputDialogTest, AKeyAndAJoystickEventAtTheSameInstantStoreOneBinding) {
    ASSERT_GE(attach_pad(2, 4, 0), 0);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    const uint64_t id = gui()->joysticks[0].unique_id;
    const std::string joystick = joystick_text(id, 0);
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        const int row = round % 10;
        const std::string key = "nes.input.port1." + cell(row, 1);
        start_capture(row);
        // The thread reaches its wait, and sees the press, at different moments.
        run_until([] { return false; }, round % 3);
        press_button(0, 0, 1);
        run_until([] { return false; }, round % 4);
        press_key(0x6A); // j
        ASSERT_TRUE(move_until([&](bool on) { press_button(0, 0, !on); },
                               [&] { return capture_finished(); }));
        press_button(0, 0, 0);
        const std::string stored = value(key);
        if (stored == "keyboard 106") {
            EXPECT_EQ(cell(row, 2), "J");
            EXPECT_EQ(cell(row, 3), "Клавиатура");
        } else {
            EXPECT_EQ(stored, joystick);
            EXPECT_EQ(cell(row, 2), "Button 00");
            EXPECT_EQ(cell(row, 3), gui()->joysticks[0].name);
        }
        EXPECT_EQ(gui()->input_editable, nullptr);
    }
}

TEST_F(InputDialogTest, ACaptureStartedAgainNeverMixesWithTheFirst) {
    ASSERT_GE(attach_pad(2, 4, 0), 0);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    start_capture(0);
    start_capture(1); // the first editing ends, its thread is ended before the second starts
    start_capture(2);
    press_key(0x6D); // m
    EXPECT_EQ(value("nes.input.port1.gamepad.left"), "keyboard 109");
    EXPECT_EQ(value("nes.input.port1.gamepad.up"), "keyboard 273");
    EXPECT_EQ(value("nes.input.port1.gamepad.down"), "keyboard 274");
    EXPECT_EQ(app().changed_list(), std::vector<std::string>{"-nes.input.port1.gamepad.left"});

    // A joystick taken by one capture goes to its own row, even when a new capture starts
    // before the thread's last event.
    start_capture(3);
    ASSERT_TRUE(
        move_until([&](bool on) { press_button(0, 1, on); }, [&] { return capture_taken(); }));
    start_capture(5);
    press_button(0, 1, 0);
    const uint64_t id = gui()->joysticks[0].unique_id;
    EXPECT_EQ(value("nes.input.port1.gamepad.right"), joystick_text(id, 1));
    EXPECT_EQ(cell(3, 2), "Button 01");
    press_key(0x6E); // n, for the new capture
    EXPECT_EQ(value("nes.input.port1.gamepad.b"), "keyboard 110");
    EXPECT_EQ(value("nes.input.port1.gamepad.right"), joystick_text(id, 1));
}

TEST_F(InputDialogTest, ClosingOrUnpluggingDuringACaptureNeitherHangsNorStores) {
    const int index = attach_pad(2, 4, 0);
    ASSERT_GE(index, 0);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    start_capture(0);
    close_by_button(); // joins the waiting thread before the nodes are closed
    EXPECT_FALSE(gtk_widget_get_visible(dialog()));
    EXPECT_EQ(capture_state.thread, nullptr);
    EXPECT_EQ(gui()->capture_done, 1);
    EXPECT_EQ(gui()->input_editable, nullptr);
    EXPECT_TRUE(node_closed(index));
    EXPECT_TRUE(app().changed_list().empty());

    // Unplugged while the capture waits; a key then still binds, and closing is clean.
    const int again = attach_pad(2, 4, 0);
    ASSERT_GE(again, 0);
    open_controller();
    start_capture(1);
    unplug(again);
    run_until([] { return false; }, 100);
    press_key(0x64); // d
    EXPECT_EQ(value("nes.input.port1.gamepad.down"), "keyboard 100");
    close_by_button();
    EXPECT_EQ(capture_state.thread, nullptr);
}

TEST_F(InputDialogTest, AnEditingEndedElsewhereIsNotTouchedAgain) {
    ASSERT_GE(attach_pad(2, 4, 0), 0);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    start_capture(0);
    // Another port is chosen while the capture waits: the editing ends with it.
    gtk_notebook_set_current_page(ports(), 1);
    EXPECT_EQ(gui()->input_editable, nullptr);
    press_key(0x6B);
    // A pad moved now ends the thread without a binding.
    ASSERT_TRUE(
        move_until([&](bool on) { press_button(0, 0, on); }, [&] { return capture_finished(); }));
    EXPECT_TRUE(app().changed_list().empty());

    // Taken by the pad, then the port changes before the release: the binding is still port 1's.
    gtk_notebook_set_current_page(ports(), 0);
    start_capture(4);
    ASSERT_TRUE(
        move_until([&](bool on) { press_button(0, 3, on); }, [&] { return capture_taken(); }));
    gtk_notebook_set_current_page(ports(), 1);
    EXPECT_EQ(gui()->input_editable, nullptr);
    press_button(0, 3, 0);
    ASSERT_TRUE(run_until([&] { return capture_finished(); }));
    const uint64_t id = gui()->joysticks[0].unique_id;
    EXPECT_EQ(value("nes.input.port1.gamepad.a"), joystick_text(id, 3));
    EXPECT_EQ(value("nes.input.port2.gamepad.a"), "keyboard 400");
    EXPECT_EQ(app().changed_list(), std::vector<std::string>{"-nes.input.port1.gamepad.a"});
}

TEST_F(InputDialogTest, DoubleClicksAndMousePressesInTheEditorAreSwallowed) {
    open_hotkeys();
    GdkEventButton press = {};
    press.type = GDK_2BUTTON_PRESS;
    press.button = 1;
    EXPECT_TRUE(on_treeview_input_button_press_event(GTK_WIDGET(view()), &press, gui()));
    press.type = GDK_BUTTON_PRESS;
    EXPECT_FALSE(on_treeview_input_button_press_event(GTK_WIDGET(view()), &press, gui()));
    start_capture(0);
    gboolean handled = FALSE;
    g_signal_emit_by_name(gui()->input_editable, "button-press-event", &press, &handled);
    EXPECT_TRUE(handled);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gui()->input_editable)), "Нажмите клавишу…");
}

} // namespace

namespace {

// The waiting editor says what it waits for; with nothing in time the capture ends and the
// row keeps its binding. Escape is an ordinary key.
TEST_F(InputDialogTest, ACaptureThatGetsNothingEndsAndLeavesTheBinding) {
    set_capture_timeout(300);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    const std::string before = cell(0, 2);
    start_capture(0);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gui()->input_editable)), kCapturePrompt);
    EXPECT_STREQ(kCapturePrompt, "Нажмите клавишу…");
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(gui()->input_editable)));
    EXPECT_TRUE(
        run_until([&] { return gui()->input_editable == nullptr && capture_finished(); }, 3000));
    EXPECT_EQ(cell(0, 2), before);
    EXPECT_TRUE(app().changed_list().empty());

    // A key in time is stored, and the timeout of that capture does nothing later.
    start_capture(1);
    press_key(0xFF1B); // Escape
    EXPECT_EQ(value("nes.input.port1." + cell(1, 1)), "keyboard 27");
    EXPECT_EQ(cell(1, 2), "Escape");
    run_until([] { return false; }, 500);
    EXPECT_EQ(cell(1, 2), "Escape");
    set_capture_timeout(5000);
}

// A key already down when the capture begins (the repeat of the key just bound, or one held
// while the next row is clicked) is ignored until it is released.
TEST_F(InputDialogTest, AKeyHeldWhenTheCaptureBeginsCountsOnlyOnceReleased) {
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    start_capture(0);
    hold_key('a'); // bound to row 0, and still held
    EXPECT_EQ(value("nes.input.port1." + cell(0, 1)), "keyboard 97");
    start_capture(1);
    hold_key('a'); // its repeat
    hold_key('a');
    EXPECT_EQ(gui()->capture_done, 0);
    EXPECT_NE(gui()->input_editable, nullptr);
    hold_key('b'); // another key counts at once
    EXPECT_EQ(value("nes.input.port1." + cell(1, 1)), "keyboard 98");
    release_key('b');

    start_capture(2);
    hold_key('a');
    EXPECT_EQ(gui()->capture_done, 0);
    release_key('a');
    press_key('a'); // pressed anew: taken
    EXPECT_EQ(value("nes.input.port1." + cell(2, 1)), "keyboard 97");
}

// The same for a joystick: a stick held over the threshold, or a button held, is no input
// until it has come back.
TEST_F(InputDialogTest, AStickOrButtonHeldWhenTheCaptureBeginsIsNoInput) {
    ASSERT_GE(attach_pad(2, 4, 0), 0);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    move_axis(0, 0, 30000);
    press_button(0, 2, true);
    start_capture(0);
    int step = 0;
    EXPECT_FALSE(
        move_until([&](bool) { move_axis(0, 0, 30000 + (step++ % 2) * 1000); }, // jitter while held
                   [&] { return capture_taken(); }, 500));
    press_button(0, 2, false); // the held button let go: no input either
    EXPECT_FALSE(run_until([&] { return capture_taken(); }, 200));
    EXPECT_TRUE(app().changed_list().empty());
    move_axis(0, 0, 0);
    ASSERT_TRUE(move_until([&](bool on) { move_axis(0, 0, on ? 30000 : 0); },
                           [&] { return capture_finished(); }));
    EXPECT_EQ(cell(0, 2), "Axis 0 Right");
}

// A right click on a row offers to clear it: the empty binding, the emulator's own for an
// unbound input, is stored and passed like any other change.
TEST_F(InputDialogTest, ARightClickClearsTheBinding) {
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    const int row = row_of("gamepad.a");
    ASSERT_GE(row, 0);
    ASSERT_NE(cell(row, 2), "");
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area;
    gtk_tree_view_get_cell_area(view(), path, nullptr, &area);
    gtk_tree_path_free(path);
    GdkEventButton press = {};
    press.type = GDK_BUTTON_PRESS;
    press.button = 3;
    press.x = area.x + 4;
    press.y = area.y + area.height / 2;
    EXPECT_TRUE(on_treeview_input_button_press_event(GTK_WIDGET(view()), &press, gui()));
    GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(view()));
    ASSERT_NE(menus, nullptr);
    GtkWidget* menu = GTK_WIDGET(menus->data);
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    ASSERT_NE(items, nullptr);
    GtkMenuItem* item = GTK_MENU_ITEM(items->data);
    g_list_free(items);
    EXPECT_STREQ(gtk_menu_item_get_label(item), "Очистить назначение");
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    gtk_menu_item_activate(item);

    EXPECT_EQ(value("nes.input.port1.gamepad.a"), "");
    EXPECT_EQ(app().changed_list(), std::vector<std::string>{"-nes.input.port1.gamepad.a"});
    EXPECT_EQ(cell(row, 2), "");
    EXPECT_EQ(cell(row, 3), "");
    bool passed = false;
    for (const auto& [name, text] : launch_command(gui()).options)
        passed = passed || (name == "-nes.input.port1.gamepad.a" && text.empty());
    EXPECT_TRUE(passed);
    // Shown empty when the dialog reads the rows again.
    close_by_button();
    open_controller();
    EXPECT_EQ(cell(row, 2), "");
}

// Two rows of one port with the same binding both carry a warning naming the other.
TEST_F(InputDialogTest, TheSameKeyOnTwoRowsIsAWarningOnBoth) {
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    const int a = row_of("gamepad.a"), b = row_of("gamepad.b");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(duplicate_tooltip_of_row(gui(), a), "");
    start_capture(a);
    press_key('q');
    start_capture(b);
    press_key('q');
    EXPECT_EQ(duplicate_tooltip_of_row(gui(), a), "Эта же клавиша назначена: " + cell(b, 0));
    EXPECT_EQ(duplicate_tooltip_of_row(gui(), b), "Эта же клавиша назначена: " + cell(a, 0));
    // The icon beside the binding shows on those two rows only.
    GtkTreeViewColumn* column =
        GTK_TREE_VIEW_COLUMN(gtk_builder_get_object(gui()->system_builder, "inputcolumn_key"));
    GtkCellRenderer* icon = nullptr;
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    for (GList* l = cells; l != nullptr; l = l->next)
        if (GTK_IS_CELL_RENDERER_PIXBUF(l->data))
            icon = GTK_CELL_RENDERER(l->data);
    g_list_free(cells);
    ASSERT_NE(icon, nullptr);
    for (int row = 0; row < row_count(); row++) {
        GtkTreeIter iter;
        ASSERT_TRUE(
            gtk_tree_model_iter_nth_child(gtk_tree_view_get_model(view()), &iter, nullptr, row));
        gtk_tree_view_column_cell_set_cell_data(column, gtk_tree_view_get_model(view()), &iter,
                                                FALSE, FALSE);
        gboolean visible = FALSE;
        g_object_get(icon, "visible", &visible, nullptr);
        EXPECT_EQ(bool(visible), row == a || row == b) << row;
    }
    // Another port is another list: no warning there. Changing one row ends the warning.
    gtk_notebook_set_current_page(ports(), 1);
    EXPECT_EQ(duplicate_tooltip_of_row(gui(), a), "");
    gtk_notebook_set_current_page(ports(), 0);
    EXPECT_NE(duplicate_tooltip_of_row(gui(), a), "");
    start_capture(b);
    press_key('w');
    EXPECT_EQ(duplicate_tooltip_of_row(gui(), a), "");
    EXPECT_EQ(duplicate_tooltip_of_row(gui(), b), "");
}

} // namespace
