// Driving the input dialog as a user would: the two buttons that open it, the rows of its list,
// captures started on the binding cell, key presses sent through the dialog window, and fake
// joysticks (pipes fed with joydev records) moved while a capture waits.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <linux/joystick.h>
#include <poll.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "harness.h"
#include "input/capture.h"
#include "input/input_dialog.h"
#include "shell/glib_ptr.h"

namespace input_test {

// A joystick the dialog finds instead of the system's: its description and the pipe whose
// read end it gets as the device's node, made anew at every opening.
struct FakePad {
    JoystickDescription device;
    bool attached = true;
    int write_fd = -1; // the test's end
    int read_fd = -1;  // the dialog's end, closed by the dialog
};

inline std::vector<FakePad>& fake_pads() {
    static std::vector<FakePad> pads;
    return pads;
}
inline int& source_calls() {
    static int calls = 0;
    return calls;
}

inline std::vector<OpenedJoystick> fake_source() {
    source_calls()++;
    std::vector<OpenedJoystick> opened;
    for (FakePad& pad : fake_pads()) {
        if (!pad.attached)
            continue;
        if (pad.write_fd >= 0)
            close(pad.write_fd);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            continue;
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        pad.read_fd = fds[0];
        pad.write_fd = fds[1];
        opened.push_back({pad.device, fds[0]});
    }
    return opened;
}

// A sandbox with the emulator's files and the front-end started on it. The dialog is closed
// at the end, whatever the test left, so that no capture thread outlives the record it reads.
class InputDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        prepare();
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
        gui()->joystick_source = fake_source;
        source_calls() = 0;
    }
    void TearDown() override {
        if (app_ && app_->gui()->input_dialog && gtk_widget_get_visible(app_->gui()->input_dialog))
            cancel_input(nullptr, app_->gui());
        app_.reset();
        for (FakePad& pad : fake_pads())
            if (pad.write_fd >= 0)
                close(pad.write_fd);
        fake_pads().clear();
    }

    // The emulator's files before the front-end starts: 0.9.48's unless a test says otherwise.
    virtual void prepare() { box_.prepare_emulator_files(); }

    GuiState* gui() { return app_->gui(); }
    App& app() { return *app_; }
    Sandbox& box() { return box_; }

    // The system as the systems list would select it.
    void choose_system(const char* id, const char* name, int type) {
        replace_string(gui()->system_id, g_strdup(id));
        replace_string(gui()->system_name, g_strdup(name));
        gui()->system_type = type;
    }

    GtkWidget* dialog() { return app_->system_widget("inputdialog"); }
    GtkTreeView* view() { return GTK_TREE_VIEW(app_->system_widget("treeview_input")); }
    GtkNotebook* ports() { return GTK_NOTEBOOK(app_->system_widget("notebook1")); }

    void click(GtkWidget* button) {
        gtk_button_clicked(GTK_BUTTON(button));
        run_until([this] { return gtk_widget_get_mapped(dialog()); });
    }
    void open_controller() { click(app_->main_widget("inputbutton")); }
    void open_hotkeys() {
        GtkWidget* button = app_->main_widget("keyinputbutton");
        ASSERT_NE(button, nullptr);
        click(button);
    }
    void close_by_button() {
        gtk_button_clicked(GTK_BUTTON(app_->system_widget("button4")));
        flush_events();
    }

    int row_count() {
        GtkTreeModel* model = gtk_tree_view_get_model(view());
        return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
    }
    std::string cell(int row, int column) {
        GtkTreeModel* model = gtk_tree_view_get_model(view());
        GtkTreeIter iter;
        if (!model || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
            return "<no row>";
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, column, &text, -1);
        std::string result = text ? text : "<null>";
        g_free(text);
        return result;
    }
    int row_of(const char* tail) {
        for (int i = 0; i < row_count(); i++)
            if (cell(i, 1) == tail)
                return i;
        return -1;
    }
    std::string value(const std::string& key) {
        const char* text = app_->value(key.c_str());
        return text ? text : "<none>";
    }

    // Starts the editing of the row's binding cell, as a click on the selected row's cell does.
    void start_capture(int row) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        GtkTreeViewColumn* column =
            GTK_TREE_VIEW_COLUMN(gtk_builder_get_object(gui()->system_builder, "inputcolumn_key"));
        gtk_tree_view_set_cursor(view(), path, column, TRUE);
        gtk_tree_path_free(path);
        ASSERT_NE(gui()->input_editable, nullptr);
        ASSERT_EQ(gui()->capture_done, 0);
    }

    // A key event as the dialog window receives it from the display; the hardware keycode is
    // the keymap's for that keyval unless one is given.
    void send_key(GdkEventType type, guint keyval, guint state, int keycode) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(dialog())));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        event->key.state = state;
        GdkKeymapKey* keys = nullptr;
        gint n_keys = 0;
        if (keycode >= 0)
            event->key.hardware_keycode = guint16(keycode);
        else if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys,
                                                   &n_keys) &&
                 n_keys > 0)
            event->key.hardware_keycode = guint16(keys[0].keycode);
        g_free(keys);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    // A key pressed and held, and its release.
    void hold_key(guint keyval, guint state = 0, int keycode = -1) {
        send_key(GDK_KEY_PRESS, keyval, state, keycode);
    }
    void release_key(guint keyval, guint state = 0, int keycode = -1) {
        send_key(GDK_KEY_RELEASE, keyval, state, keycode);
    }
    // A key tapped: pressed and released.
    void press_key(guint keyval, guint state = 0, int keycode = -1) {
        hold_key(keyval, state, keycode);
        release_key(keyval, state, keycode);
    }

    // Moves a joystick control to `on` and back to `off` until the condition holds. The capture
    // thread empties the pipes when it starts, so the first movements may go unseen.
    bool move_until(const std::function<void(bool)>& move, const std::function<bool()>& done,
                    int timeout_ms = 5000) {
        gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
        bool on = true;
        while (!done()) {
            if (g_get_monotonic_time() > deadline)
                return false;
            move(on);
            on = !on;
            run_until(done, 30);
        }
        return true;
    }

    bool capture_finished() { return gui()->capture_done == 1 && capture_state.thread == nullptr; }
    // The capture thread sets the flag while the test watches it.
    bool capture_taken() { return g_atomic_int_get(&capture_state.capture_taken) != 0; }

    // A fake pad with stick axes, buttons and hats (each a pair of joydev axes after the stick
    // axes, as joydev reports them); its index in the emulator's order.
    int attach_pad(int axes, int buttons, int hats, const char* name = "Test Pad") {
        FakePad pad;
        pad.device.node = "/dev/input/js" + std::to_string(fake_pads().size());
        pad.device.name = name;
        pad.device.axes = axes + 2 * hats;
        pad.device.buttons = buttons;
        pad.device.evdev_axes = axes + 2 * hats;
        pad.device.evdev_hat_axes = 2 * hats;
        fake_pads().push_back(pad);
        return int(fake_pads().size()) - 1;
    }
    FakePad& pad(int index) { return fake_pads()[size_t(index)]; }
    // One joydev record into the pad's pipe.
    void send_event(int index, unsigned type, int number, int value) {
        struct js_event event = {};
        event.time = 1;
        event.value = int16_t(value);
        event.type = uint8_t(type);
        event.number = uint8_t(number);
        ASSERT_EQ(write(pad(index).write_fd, &event, sizeof event), ssize_t(sizeof event));
    }
    void press_button(int index, int button, bool on) {
        send_event(index, JS_EVENT_BUTTON, button, on ? 1 : 0);
    }
    void move_axis(int index, int axis, int value) {
        send_event(index, JS_EVENT_AXIS, axis, value);
    }
    // Pulled out: the dialog's end reads the end of the stream, and the next opening lacks it.
    void unplug(int index) {
        pad(index).attached = false;
        close(pad(index).write_fd);
        pad(index).write_fd = -1;
    }
    // Whether the dialog closed its end of the pad's pipe.
    bool node_closed(int index) {
        if (pad(index).write_fd < 0)
            return true;
        struct pollfd p = {pad(index).write_fd, POLLOUT, 0};
        return poll(&p, 1, 0) == 1 && (p.revents & POLLERR);
    }

    Sandbox box_;
    std::unique_ptr<App> app_;
};

} // namespace input_test
