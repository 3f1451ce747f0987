// The input dialog opened, read and closed on real widgets.
#include <cinttypes>

#include "input/joystick_id.h"
#include "input_helpers.h"

namespace {

using input_test::InputDialogTest;

std::string title_of(GtkWidget* dialog) {
    return gtk_window_get_title(GTK_WINDOW(dialog));
}

std::string header_of(App& app) {
    return gtk_label_get_label(GTK_LABEL(app.system_widget("label108")));
}

TEST_F(InputDialogTest, CommandKeysShowTheStoredKeysWithTheirModifiers) {
    // The caption is Cyrillic throughout; the button, not its caption, decides the mode.
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(app().main_widget("keyinputbutton"))),
                 "Назначение клавиш");
    open_hotkeys();
    EXPECT_TRUE(gtk_widget_get_visible(dialog()));
    EXPECT_EQ(title_of(dialog()), "Назначение клавиш");
    EXPECT_EQ(header_of(app()), "<b>Назначение клавиш</b>");
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(ports())));
    EXPECT_EQ(gui()->hotkeys_mode, 1);
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(dialog())));
    ASSERT_EQ(row_count(), 25);
    EXPECT_EQ(cell(0, 1), "toggle_help");
    EXPECT_EQ(cell(24, 1), "exit");

    struct Row {
        const char* tail;
        const char* key;
    };
    const Row rows[] = {
        {"toggle_help", "F1"},      {"toggle_fps_view", "Ctrl+Shift+O"},
        {"toggle_fs", "Alt+Enter"}, {"take_scaled_snapshot", "Shift+F9"},
        {"exit", "Escape"},
    };
    for (const Row& r : rows) {
        const int row = row_of(r.tail);
        ASSERT_GE(row, 0) << r.tail;
        EXPECT_EQ(cell(row, 2), r.key) << r.tail;
        EXPECT_EQ(cell(row, 3), "Клавиатура") << r.tail;
    }
    EXPECT_EQ(cell(0, 0), "Показать/скрыть в игре экран справки");
    GObject* key_cell = gtk_builder_get_object(gui()->system_builder, "cellkey");
    gboolean editable = FALSE;
    g_object_get(key_cell, "editable", &editable, nullptr);
    EXPECT_TRUE(editable);
    EXPECT_TRUE(app().changed_list().empty()); // opening changes no option
}

TEST_F(InputDialogTest, ControllerButtonOpensThePortsOfTheSelectedSystem) {
    choose_system("-md", "Sega Mega Drive", 9);
    // The controller button's label begins with the Cyrillic letter that looks like H.
    GtkWidget* button = app().main_widget("inputbutton");
    EXPECT_EQ(std::string(gtk_button_get_label(GTK_BUTTON(button))), "Настройка контроллера");
    GtkWidget* image = gtk_button_get_image(GTK_BUTTON(button));
    ASSERT_TRUE(GTK_IS_IMAGE(image));
    gchar* stock = nullptr;
    gtk_image_get_stock(GTK_IMAGE(image), &stock, nullptr);
    EXPECT_STREQ(stock, "gtk-connect");
    open_controller();
    EXPECT_EQ(gui()->hotkeys_mode, 0);
    EXPECT_EQ(title_of(dialog()), "Настройка контроллера - Sega Mega Drive");
    EXPECT_EQ(header_of(app()), "<b>Настройка контроллера - Sega Mega Drive</b>");
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(ports())));
    EXPECT_TRUE(gtk_notebook_get_show_tabs(ports()));
    for (int i = 0; i < 8; i++)
        EXPECT_TRUE(gtk_widget_get_visible(gtk_notebook_get_nth_page(ports(), i))) << i;
    EXPECT_EQ(gtk_notebook_get_current_page(ports()), 0);
    EXPECT_STREQ(gui()->input_port, "port1.");
    ASSERT_EQ(row_count(), 18);
    EXPECT_EQ(cell(17, 1), "gamepad6.mode");
    EXPECT_EQ(cell(0, 2), "W"); // md.input.port1.gamepad6.up keyboard 119
    EXPECT_EQ(cell(0, 3), "Клавиатура");
    EXPECT_EQ(cell(16, 2), "Enter");
    EXPECT_EQ(cell(10, 2), ""); // an empty stored value
}

TEST_F(InputDialogTest, PortsFollowTheSystemAndTheTabs) {
    struct Case {
        const char* id;
        int type;
        int ports;
        const char* store_first_tail;
    };
    const Case cases[] = {
        {"-nes", 4, 4, "gamepad.up"},   {"-pcefast", 6, 5, "gamepad.up"},
        {"-psx", 12, 2, "gamepad.up"},  {"-gb", 1, 0, "gamepad.up"},
        {"-vb", 15, 0, "gamepad.up-l"}, {"-md", 9, 8, "gamepad6.up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        choose_system(c.id, "System", c.type);
        open_controller();
        EXPECT_EQ(gtk_notebook_get_show_tabs(ports()), c.ports > 0);
        if (c.ports > 0) {
            for (int i = 0; i < 8; i++)
                EXPECT_EQ(gtk_widget_get_visible(gtk_notebook_get_nth_page(ports(), i)),
                          i < c.ports)
                    << i;
            EXPECT_STREQ(gui()->input_port, "port1.");
        } else {
            EXPECT_STREQ(gui()->input_port, "builtin.");
        }
        EXPECT_EQ(cell(0, 1), c.store_first_tail);
        close_by_button();
        EXPECT_FALSE(gtk_widget_get_visible(dialog()));
    }
}

TEST_F(InputDialogTest, SwitchingPortsReadsTheRowsOfThatPortAndLeavesTheRest) {
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    EXPECT_EQ(cell(0, 2), "Up");
    EXPECT_EQ(cell(4, 2), "Z");
    EXPECT_EQ(cell(9, 2), "Tab");

    gtk_notebook_set_current_page(ports(), 1);
    EXPECT_STREQ(gui()->input_port, "port2.");
    // Port 2 holds damaged and foreign values: what cannot be shown is emptied, a pad that is
    // not connected and a missing option leave the row as port 1 left it.
    EXPECT_EQ(cell(0, 2), "Up");   // joystick of a pad that is not connected
    EXPECT_EQ(cell(1, 2), "Down"); // truncated joystick binding of that pad
    EXPECT_EQ(cell(2, 2), "Left"); // "joystick" alone: id 0, no such pad
    EXPECT_EQ(cell(3, 2), "");     // keyboard 37 has no name
    EXPECT_EQ(cell(3, 3), "");
    EXPECT_EQ(cell(4, 2), "");      // keyboard 400
    EXPECT_EQ(cell(5, 2), "");      // mouse binding
    EXPECT_EQ(cell(6, 2), "");      // empty value
    EXPECT_EQ(cell(8, 2), "Enter"); // "keyboard 13~1"
    EXPECT_EQ(cell(8, 3), "Клавиатура");

    // Port 3: every value empty.
    gtk_notebook_set_current_page(ports(), 2);
    EXPECT_STREQ(gui()->input_port, "port3.");
    EXPECT_EQ(cell(0, 2), "");
    EXPECT_EQ(cell(8, 2), "");
}

TEST_F(InputDialogTest, ABuiltInPadAfterTheNesWasLeftOnPort3) {
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    gtk_notebook_set_current_page(ports(), 2);
    EXPECT_STREQ(gui()->input_port, "port3.");
    close_by_button();

    choose_system("-gb", "Game Boy", 1);
    open_controller();
    EXPECT_STREQ(gui()->input_port, "builtin.");
    EXPECT_FALSE(gtk_notebook_get_show_tabs(ports()));
    EXPECT_EQ(cell(9, 2), "Right Ctrl"); // gb.input.builtin.gamepad.select keyboard 305
    // A page change while it is open does not give the pad a port.
    gtk_notebook_set_current_page(ports(), 1);
    EXPECT_STREQ(gui()->input_port, "builtin.");

    start_capture(0);
    press_key(0x71); // q
    EXPECT_EQ(value("gb.input.builtin.gamepad.up"), "keyboard 113");
    EXPECT_TRUE(app().changed("-gb.input.builtin.gamepad.up"));
    for (const std::string& name : app().changed_list())
        EXPECT_EQ(name.find("port"), std::string::npos) << name;
}

TEST_F(InputDialogTest, NothingOpensWhileTheEmulatorRuns) {
    choose_system("-md", "Sega Mega Drive", 9);
    gui()->executing = 1;
    gtk_button_clicked(GTK_BUTTON(app().main_widget("inputbutton")));
    flush_events();
    EXPECT_FALSE(gtk_widget_get_visible(dialog()));
    EXPECT_EQ(gui()->input_port, nullptr);
    EXPECT_EQ(header_of(app()), "<b>Controller Setup</b>");
    EXPECT_EQ(input_test::source_calls(), 0); // no device opened
    gui()->executing = 0;
}

TEST_F(InputDialogTest, TheConfigurationIsReadAgainOnceAfterAnEmulatorRun) {
    box().set_cfg_line("command.save_state", "keyboard 290");
    open_hotkeys();
    const int row = row_of("save_state");
    EXPECT_EQ(cell(row, 2), "F5"); // not stale: the file is not read again
    close_by_button();

    gui()->cfg_stale = 1;
    g_hash_table_insert(gui()->option_values, g_strdup("leftover.option"), g_strdup("1"));
    open_hotkeys();
    EXPECT_EQ(cell(row, 2), "F9");
    EXPECT_EQ(gui()->cfg_stale, 0);
    EXPECT_EQ(app().value("leftover.option"), nullptr); // the table was emptied first
    close_by_button();

    box().set_cfg_line("command.save_state", "keyboard 291");
    open_hotkeys();
    EXPECT_EQ(cell(row, 2), "F9");
}

TEST_F(InputDialogTest, JoysticksAreIdentifiedLoggedAndClosedAgain) {
    ASSERT_GE(attach_pad(2, 10, 0), 0);
    ASSERT_GE(attach_pad(2, 10, 0), 0);
    ASSERT_GE(attach_pad(0, 0, 0, "Other Pad"), 0);
    const uint64_t x = 0x42190AF389429475ull;
    // A stored binding of the second pad, as the emulator will know it once both are there.
    g_autofree char* stored = g_strdup_printf("joystick %016" PRIx64 " 0000c001", x + 1);
    g_hash_table_insert(gui()->option_values, g_strdup("command.reset"), g_strdup(stored));

    open_hotkeys();
    const JoystickSlot* slots = gui()->joysticks;
    ASSERT_NE(slots[0].name, nullptr);
    ASSERT_NE(slots[2].name, nullptr);
    // Equal ids: the later device moves up, as in the emulator.
    EXPECT_EQ(slots[0].unique_id, x);
    EXPECT_EQ(slots[1].unique_id, x + 1);
    EXPECT_EQ(slots[2].unique_id, 0x1AE103C718663533ull);
    EXPECT_EQ(slots[0].is_xinput, 0);
    for (int i = 3; i < kJoystickSlots; i++) {
        EXPECT_EQ(slots[i].name, nullptr) << i;
        EXPECT_EQ(slots[i].unique_id, 1u) << i;
        EXPECT_EQ(slots[i].fd, -1) << i;
    }
    const std::string name = slots[0].name;
    const std::string log = app().frontend_log();
    const std::string expected =
        "Обнаружен джостик: " + name + " - Уникальный ID: 42190af389429475\n" +
        "Обнаружен джостик: " + name + " - Уникальный ID: 42190af389429476\n" +
        "Обнаружен джостик: " + slots[2].name + " - Уникальный ID: 1ae103c718663533\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;

    const int row = row_of("reset");
    EXPECT_EQ(cell(row, 2), "Axis 1 Up");
    EXPECT_EQ(cell(row, 3), name);

    // Closed by the window's close box: every device's node closed.
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(dialog())));
    event->any.send_event = TRUE;
    gtk_main_do_event(event);
    gdk_event_free(event);
    flush_events();
    EXPECT_FALSE(gtk_widget_get_visible(dialog()));
    EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(dialog())));
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(node_closed(i)) << i;
        EXPECT_EQ(slots[i].fd, -1) << i;
    }
    EXPECT_EQ(slots[1].unique_id, x + 1); // kept until the next opening

    // Reopened with no pad: the slots are enumerated afresh and the row keeps its text.
    for (int i = 0; i < 3; i++)
        unplug(i);
    const size_t log_size = app().frontend_log().size();
    open_hotkeys();
    for (int i = 0; i < kJoystickSlots; i++)
        EXPECT_EQ(slots[i].name, nullptr) << i;
    EXPECT_EQ(app().frontend_log().size(), log_size);
    EXPECT_EQ(cell(row, 2), "Axis 1 Up");
}

TEST_F(InputDialogTest, QuittingWithTheDialogOpenEndsTheCaptureAndReleasesTheDevices) {
    ASSERT_GE(attach_pad(2, 4, 0), 0);
    choose_system("-nes", "Nintendo", 4);
    open_controller();
    ASSERT_NE(gui()->joysticks[0].name, nullptr);
    const uint64_t id = gui()->joysticks[0].unique_id;
    start_capture(4);
    // Taken by the pad, the binding still waits for the release when the program quits.
    ASSERT_TRUE(
        move_until([&](bool on) { press_button(0, 2, on); }, [&] { return capture_taken(); }));
    EXPECT_EQ(app().quit(), 0);

    EXPECT_EQ(capture_state.thread, nullptr);
    EXPECT_EQ(capture_state.model, nullptr);
    EXPECT_TRUE(node_closed(0));
    for (int i = 0; i < kJoystickSlots; i++) {
        EXPECT_EQ(gui()->joysticks[i].name, nullptr) << i;
        EXPECT_EQ(gui()->joysticks[i].fd, -1) << i;
    }
    // The binding is handed over before the preferences are written, so it is saved with them.
    g_autoptr(GKeyFile) prefs = g_key_file_new();
    ASSERT_TRUE(
        g_key_file_load_from_file(prefs, box().prefs_file().c_str(), G_KEY_FILE_NONE, nullptr));
    g_autofree char* saved =
        g_key_file_get_string(prefs, "Emulator", "-nes.input.port1.gamepad.a", nullptr);
    g_autofree char* expected = g_strdup_printf("joystick %016" PRIx64 " 00000002", id);
    EXPECT_STREQ(saved, expected);
    app_.reset(); // the windows went with the quit
}

} // namespace
