/*
 * Turns joystick events into moves, launches and focus switches in the main window. A change of
 * the window's active state opens or closes the devices; while they are open, one fd watch per
 * device feeds a shared navigator, whose actions are carried out only if nothing else claims the
 * input. A single timeout, set anew after each batch of events, produces the repeats of a held
 * direction. Everything runs on the GLib main loop, so the state has no lock, and start_gamepad
 * must come before the other calls have any effect.
 */
#include "input/gamepad.h"

#include <glib-unix.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "input/gamepad_list.h"
#include "input/joystick_slot.h"
#include "shell/gui_state.h"

// Entry i of devices, entry i of sources and the navigator's device i are the same joystick. A
// lost device is therefore blanked in place, not erased, which would shift the indices held by the
// other watches.
struct GamepadState {
    bool enabled = true;
    // Set once listening has started, even if the source gave no devices.
    bool listening = false;
    GamepadNavigator navigator;
    std::vector<OpenedJoystick> devices;
    std::vector<guint> sources; // one fd watch per device; 0 once it is gone
    guint repeat = 0;
    gulong active_handler = 0;
    JoystickSource source = nullptr; // null: the system's joydev devices
};

namespace {

// The monotonic clock counts microseconds and ignores changes of the system time, so repeat
// deadlines stay valid.
gint64 now_ms() {
    return g_get_monotonic_time() / 1000;
}

// Only the main window's own list, with nothing in front of it: no dialog, no capture, no
// emulator.
bool may_drive(GuiState* gui) {
    // A binding capture holds capture_done at 0 from its start until an input is stored or its
    // thread is joined.
    return gui->main_window != nullptr && gtk_window_is_active(GTK_WINDOW(gui->main_window)) &&
           gui->capture_done != 0 && gui->executing == 0 && gtk_grab_get_current() == nullptr;
}

GtkWidget* details_pane(GuiState* gui) {
    GObject* object = gtk_builder_get_object(gui->main_builder, "detailsscroll");
    return object != nullptr ? GTK_WIDGET(object) : nullptr;
}

bool in_details(GuiState* gui) {
    GtkWidget* pane = details_pane(gui);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(gui->main_window));
    return pane != nullptr && focus != nullptr && gtk_widget_is_ancestor(focus, pane);
}

void move_selection(GuiState* gui, int step) {
    GtkTreeView* view = GTK_TREE_VIEW(gui->game_view);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    if (model == nullptr)
        return;
    const int rows = gtk_tree_model_iter_n_children(model, nullptr);
    if (rows == 0)
        return;
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(view, &cursor, nullptr);
    // Without a cursor the first press selects row 0, whatever the step. Otherwise the ends hold:
    // row 0 with step -1 gives -1, clamped back to 0. The early return for an empty list keeps the
    // upper bound from being -1.
    int row = cursor != nullptr ? gtk_tree_path_get_indices(cursor)[0] + step : 0;
    if (cursor != nullptr)
        gtk_tree_path_free(cursor);
    row = CLAMP(row, 0, rows - 1);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
    gtk_tree_view_scroll_to_cell(view, path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

void act(GuiState* gui, ListAction action) {
    const bool details = in_details(gui);
    switch (action) {
    case ListAction::up:
    case ListAction::down:
        if (details)
            gtk_widget_child_focus(details_pane(gui),
                                   action == ListAction::up ? GTK_DIR_UP : GTK_DIR_DOWN);
        else
            move_selection(gui, action == ListAction::up ? -1 : 1);
        break;
    case ListAction::launch:
        if (details) {
            if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(gui->main_window)))
                gtk_widget_activate(focus);
        } else {
            // As Enter does on the list.
            GtkTreePath* cursor = nullptr;
            gtk_tree_view_get_cursor(GTK_TREE_VIEW(gui->game_view), &cursor, nullptr);
            if (cursor != nullptr) {
                gtk_tree_view_row_activated(
                    GTK_TREE_VIEW(gui->game_view), cursor,
                    gtk_tree_view_get_column(GTK_TREE_VIEW(gui->game_view), 0));
                gtk_tree_path_free(cursor);
            }
        }
        break;
    case ListAction::switch_focus:
        // From the details the focus goes back to the list. From the list it enters the pane,
        // unless there is no pane or nothing in it takes the focus; then the list keeps it.
        if (details || details_pane(gui) == nullptr ||
            !gtk_widget_child_focus(details_pane(gui), GTK_DIR_TAB_FORWARD))
            gtk_widget_grab_focus(gui->game_view);
        break;
    }
}

void schedule_repeat(GuiState* gui);

gboolean repeat_due(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    GamepadState* pad = gui->gamepad.get();
    // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; otherwise
    // schedule_repeat would try to remove it too.
    pad->repeat = 0;
    for (ListAction action : gamepad_tick(&pad->navigator, now_ms()))
        if (may_drive(gui))
            act(gui, action);
    schedule_repeat(gui);
    return G_SOURCE_REMOVE;
}

// Replaces the pending timeout with one for the navigator's next deadline. A negative deadline
// means nothing is due, so the call then only cancels.
void schedule_repeat(GuiState* gui) {
    GamepadState* pad = gui->gamepad.get();
    if (pad->repeat != 0)
        g_source_remove(pad->repeat);
    pad->repeat = 0;
    const gint64 next = gamepad_next_tick(pad->navigator);
    // A deadline already past, say 1000 at time 1005, gives 1 ms; -5 cast to unsigned would be an
    // enormous delay.
    if (next >= 0)
        pad->repeat = g_timeout_add(guint(std::max<gint64>(next - now_ms(), 1)), repeat_due, gui);
}

void stop_listening(GuiState* gui);

struct DeviceWatch {
    GuiState* gui;
    size_t index;
};

gboolean device_readable(gint, GIOCondition, gpointer data) {
    DeviceWatch* watch = static_cast<DeviceWatch*>(data);
    GuiState* gui = watch->gui;
    GamepadState* pad = gui->gamepad.get();
    const size_t index = watch->index;
    JoydevEvent event;
    int got = 0;
    // Reads until the device has nothing waiting (0) or fails (below 0), so one wake-up handles a
    // whole burst.
    while ((got = read_joydev_event(pad->devices[index].fd, &event)) == 1)
        for (ListAction action : gamepad_event(&pad->navigator, int(index), event, now_ms()))
            if (may_drive(gui))
                act(gui, action);
    if (got < 0) {
        // Gone while held, perhaps: what it held is let go, and it is read no more.
        gamepad_release(&pad->navigator, int(index));
        close_joystick_node(pad->devices[index].fd);
        pad->devices[index].fd = -1;
        // The return value below destroys the watch, so stop_listening must not find its id, nor
        // the closed descriptor.
        pad->sources[index] = 0;
        schedule_repeat(gui);
        return G_SOURCE_REMOVE;
    }
    schedule_repeat(gui);
    return G_SOURCE_CONTINUE;
}

void start_listening(GuiState* gui) {
    GamepadState* pad = gui->gamepad.get();
    // Activity changes and the preference both lead here; a second start would open the devices
    // twice.
    if (pad->listening || !pad->enabled)
        return;
    pad->listening = true;
    pad->devices = pad->source ? pad->source() : open_system_joysticks();
    pad->navigator = GamepadNavigator();
    for (size_t i = 0; i < pad->devices.size(); ++i) {
        // Devices are added in list order, so the index a watch passes with its events names the
        // same device in the navigator.
        gamepad_add_device(&pad->navigator, gamepad_hat_y_axis(pad->devices[i].device));
        auto watch = std::make_unique<DeviceWatch>(DeviceWatch{gui, i});
        // The source owns the watch from here on, and frees it when it goes.
        pad->sources.push_back(g_unix_fd_add_full(
            G_PRIORITY_DEFAULT, pad->devices[i].fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
            device_readable, watch.release(), [](gpointer data) {
                std::unique_ptr<DeviceWatch> gone(static_cast<DeviceWatch*>(data));
            }));
    }
}

void stop_listening(GuiState* gui) {
    GamepadState* pad = gui->gamepad.get();
    if (!pad->listening)
        return;
    pad->listening = false;
    // The watches go before their descriptors are closed, so none is left polling a closed one.
    // Removing a source also frees its DeviceWatch.
    for (guint source : pad->sources)
        if (source != 0)
            g_source_remove(source);
    pad->sources.clear();
    for (OpenedJoystick& device : pad->devices)
        if (device.fd >= 0)
            close_joystick_node(device.fd);
    pad->devices.clear();
    // With the held directions forgotten, the reschedule that follows drops the pending repeat.
    pad->navigator = GamepadNavigator();
    schedule_repeat(gui);
}

// The devices are open only while the main window is active: another window (the emulator's,
// a dialog) may want the joystick meanwhile, and a held direction must not run on unseen.
void window_activity(GObject*, GParamSpec*, GuiState* gui) {
    if (gui->gamepad == nullptr)
        return;
    if (gtk_window_is_active(GTK_WINDOW(gui->main_window)))
        start_listening(gui);
    else
        stop_listening(gui);
}

} // namespace

void on_gamepadlist_toggled(GtkToggleButton* button, GuiState* gui) {
    if (gui->gamepad == nullptr)
        return;
    gui->gamepad->enabled = gtk_toggle_button_get_active(button);
    if (!gui->gamepad->enabled)
        stop_listening(gui);
    else
        window_activity(nullptr, nullptr, gui);
}

void start_gamepad(GuiState* gui) {
    if (gui->gamepad != nullptr || gui->main_window == nullptr)
        return;
    gui->gamepad.reset(new GamepadState);
    if (GObject* toggle = gtk_builder_get_object(gui->settings_builder, "gamepadlist"))
        gui->gamepad->enabled = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
    gui->gamepad->active_handler =
        g_signal_connect(gui->main_window, "notify::is-active", G_CALLBACK(window_activity), gui);
    // The window may be active already, in which case no notification would come to start the
    // listening.
    window_activity(nullptr, nullptr, gui);
}

void release_gamepad(GuiState* gui) {
    if (gui->gamepad == nullptr)
        return;
    stop_listening(gui);
    // A destroyed window has dropped its handlers already.
    if (gui->main_window != nullptr && gui->gamepad->active_handler != 0 &&
        g_signal_handler_is_connected(gui->main_window, gui->gamepad->active_handler))
        g_signal_handler_disconnect(gui->main_window, gui->gamepad->active_handler);
    // Last, because the watches and the repeat timeout reach the state through gui->gamepad;
    // stop_listening has removed them by now.
    gui->gamepad.reset();
}

// Defined here because GamepadState is a complete type only in this source.
void GamepadStateDeleter::operator()(GamepadState* pad) const {
    delete pad;
}

void set_gamepad_source(GuiState* gui, JoystickSource source) {
    if (gui->gamepad == nullptr)
        return;
    // Closes what the old source opened; start_listening would otherwise return early and keep
    // those devices.
    stop_listening(gui);
    gui->gamepad->source = source;
    window_activity(nullptr, nullptr, gui);
}

bool gamepad_listening(GuiState* gui) {
    return gui->gamepad != nullptr && gui->gamepad->listening;
}
