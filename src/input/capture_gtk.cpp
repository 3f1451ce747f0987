#include "input/capture.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "input/bindings.h"
#include "input/input_dialog.h"
#include "input/joystick_id.h"
#include "input/scancode_names.h"
#include "platform/joydev.h"
#include "settings/levels.h"
#include "settings/option_record.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

CaptureState capture_state = {};

const char kCapturePrompt[] = "Нажмите клавишу…";

namespace {

const char kKeyboardDevice[] = "Клавиатура";

int capture_timeout_ms = 5000;

bool holds(const std::vector<guint16>& keys, guint16 key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void drop(std::vector<guint16>* keys, guint16 key) {
    keys->erase(std::remove(keys->begin(), keys->end(), key), keys->end());
}

gboolean key_went_down(GtkWidget*, GdkEventKey* event, gpointer) {
    if (!holds(capture_state.keys_down, event->hardware_keycode))
        capture_state.keys_down.push_back(event->hardware_keycode);
    return FALSE;
}

gboolean key_went_up(GtkWidget*, GdkEventKey* event, gpointer) {
    drop(&capture_state.keys_down, event->hardware_keycode);
    drop(&capture_state.ignored_keys, event->hardware_keycode);
    return FALSE;
}

// Releases are not seen once another window has the keyboard: what was down is forgotten.
gboolean keys_left(GtkWidget*, GdkEventFocus*, gpointer) {
    capture_state.keys_down.clear();
    return FALSE;
}

void stop_timeout() {
    if (capture_state.timeout_source != 0)
        g_source_remove(capture_state.timeout_source);
    capture_state.timeout_source = 0;
}

// What the thread and its hand-over need to tell which capture they belong to.
struct ThreadData {
    GuiState* gui;
    guint generation;
};

GtkTreeView* input_view(GuiState* gui) {
    return GTK_TREE_VIEW(gtk_builder_get_object(gui->system_builder, "treeview_input"));
}

// Writes the binding and device texts of a row of the view's list, which shows the offered
// rows of its store through a filter.
void set_row_texts(GtkTreeModel* model, const char* path, const char* label, const char* device) {
    GtkTreeIter iter;
    if (model == nullptr || path == nullptr ||
        !gtk_tree_model_get_iter_from_string(model, &iter, path))
        return;
    GtkTreeModel* store = model;
    GtkTreeIter row = iter;
    if (GTK_IS_TREE_MODEL_FILTER(model)) {
        store = gtk_tree_model_filter_get_model(GTK_TREE_MODEL_FILTER(model));
        gtk_tree_model_filter_convert_iter_to_child_iter(GTK_TREE_MODEL_FILTER(model), &row, &iter);
    }
    if (GTK_IS_LIST_STORE(store))
        gtk_list_store_set(GTK_LIST_STORE(store), &row, 2, label, 3, device ? device : "", -1);
}

// Writes the row of the capture and stores the binding under the row's option.
void store_binding(GuiState* gui, const char* label, const char* device, const char* binding) {
    CaptureState& cs = capture_state;
    set_row_texts(cs.model, gui->input_row_path, label, device);
    if (!cs.option_name)
        return;
    if (level_edits(gui, cs.option_name)) {
        // The level's file takes it; one that cannot be written shows what it holds again.
        if (!write_level_option(gui, cs.option_name, binding))
            read_input(gui);
    } else {
        record_option_change(option_record(gui), cs.option_name, binding,
                             OptionOrigin::changed_now);
    }
    if (cs.model != nullptr && cs.model == gtk_tree_view_get_model(input_view(gui)))
        mark_duplicate_bindings(gui);
}

// Ends the cell editing, when the editor still exists. Runs while the lock is held.
void end_editing(GuiState* gui) {
    GtkCellEditable* editable = gui->input_editable;
    if (!editable)
        return;
    gtk_cell_editable_editing_done(editable);
    gtk_cell_editable_remove_widget(editable);
}

void forget_editor(GuiState* gui) {
    if (gui->input_editable)
        g_object_remove_weak_pointer(G_OBJECT(gui->input_editable),
                                     reinterpret_cast<gpointer*>(&gui->input_editable));
    gui->input_editable = nullptr;
}

// The tree view removes the editor: after a capture, or because the user clicked elsewhere,
// pressed nothing and moved on, or the list was replaced. The editor is gone afterwards.
void editor_removed(GtkCellEditable* editable, GuiState* gui) {
    if (editable != gui->input_editable)
        return; // an editor of an earlier capture
    stop_timeout();
    if (!capture_state.handing_over) {
        // Nobody waits for a key any more; a joystick input already taken is still stored.
        g_mutex_lock(&capture_state.capture_lock);
        g_atomic_int_set(&capture_state.capture_taken, 1);
        g_mutex_unlock(&capture_state.capture_lock);
    }
    forget_editor(gui);
}

// Nothing came in time: the editing ends, the thread is ended, the row keeps its binding.
gboolean capture_timed_out(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    capture_state.timeout_source = 0;
    if (gui->input_editable != nullptr) {
        gtk_cell_editable_editing_done(gui->input_editable);
        gtk_cell_editable_remove_widget(gui->input_editable);
    }
    end_capture_thread(gui);
    return G_SOURCE_REMOVE;
}

gboolean thread_ended(gpointer data) {
    const ThreadData* td = static_cast<ThreadData*>(data);
    // A thread that a later capture or the closing dialog already joined needs nothing.
    if (td->generation == capture_state.generation && capture_state.thread)
        thread_watch(capture_state.thread, td->gui);
    return G_SOURCE_REMOVE;
}

// Turns an accepted event of slot s into the capture's binding and label.
void produce(const JoydevEvent& event, int s, const JoystickSlot& slot, EmulatorSeries series) {
    const JoystickInput input =
        joydev_event_input(event.type, event.number, event.value, slot.is_xinput != 0);
    if (event.type == kJoydevAxis)
        printf("Value: %i\n", event.value);
    if (!input.produced)
        return;
    const std::string binding = joystick_capture_binding(series, slot, input);
    capture_state.capture_binding = g_strdup(binding.c_str());
    capture_state.capture_label = g_strdup(input.label.c_str());
    capture_state.capture_slot = s;
    if (event.type == kJoydevAxis)
        printf("Axis Event: %s\n", capture_state.capture_binding);
    fflush(stdout);
}

// Reads the waiting events of every node until one counts; its slot, or -1. A node that
// fails is dropped from the wait, the others go on.
int next_counting_event(std::vector<int>* fds, JoydevEvent* event) {
    for (size_t i = 0; i < fds->size(); i++) {
        int& fd = (*fds)[i];
        while (fd >= 0) {
            const int got = read_joydev_event(fd, event);
            if (got < 0)
                fd = -1;
            if (got <= 0)
                break;
            const bool counts = joydev_event_counts(event->type, event->value);
            if ((event->type & ~kJoydevInit) == kJoydevAxis && event->number >= 0 &&
                event->number < 256 && i < size_t(kJoystickSlots)) {
                // A stick already held in a direction is no input until it comes back.
                signed char& held = capture_state.axis_held[i][event->number];
                const signed char now =
                    axis_value_counts(event->value) ? (event->value > 0 ? 1 : -1) : 0;
                const bool still_held = held != 0 && held == now;
                held = now;
                if (still_held)
                    continue;
            }
            if (counts)
                return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

gpointer joy_thread(gpointer data) {
    ThreadData* td = static_cast<ThreadData*>(data);
    GuiState* gui = td->gui;
    CaptureState& cs = capture_state;

    // The slots stay as they are while a thread runs: the dialog ends it before it closes them.
    std::vector<int> fds;
    for (const JoystickSlot& slot : gui->joysticks)
        fds.push_back(slot.fd);
    // What happened before the capture started is no input.
    JoydevEvent event;
    while (next_counting_event(&fds, &event) >= 0) {
    }
    // Checked once before the first wait as well: a wake-up drained here is gone, but the
    // request it carried is not.
    while (!g_atomic_int_get(&cs.capture_taken)) {
        if (!wait_joydev_events(&fds, cs.wake[0]) || g_atomic_int_get(&cs.capture_taken))
            break;
        drain_wake(cs.wake[0]);
        const int s = next_counting_event(&fds, &event);
        if (s < 0)
            continue;
        g_mutex_lock(&cs.capture_lock);
        const bool key_first = cs.capture_taken != 0;
        g_atomic_int_set(&cs.capture_taken, 1);
        g_mutex_unlock(&cs.capture_lock);
        if (key_first)
            break; // a key won the lock a moment before
        produce(event, s, gui->joysticks[s], gui->emulator_series);
        // The capture is taken; the thread ends at its next wake-up (usually the release).
        wait_joydev_events(&fds, cs.wake[0]);
        break;
    }

    // An idle source, not g_main_context_invoke: that would run the hand-over on this thread
    // whenever the GUI thread is between two iterations of its loop. It frees the data.
    g_idle_add_full(G_PRIORITY_DEFAULT, thread_ended, td, g_free);
    return nullptr;
}

void thread_watch(GThread* thread, GuiState* gui) {
    CaptureState& cs = capture_state;
    g_thread_join(thread);
    if (cs.thread == thread)
        cs.thread = nullptr;

    g_mutex_lock(&cs.capture_lock);
    cs.handing_over = true;
    if (cs.capture_binding && cs.capture_label && gui->capture_done == 0) {
        const JoystickSlot& slot = gui->joysticks[cs.capture_slot];
        store_binding(gui, cs.capture_label, slot.name, cs.capture_binding);
        end_editing(gui);
    }
    gui->capture_done = 1;
    g_clear_pointer(&cs.capture_label, g_free);
    g_clear_pointer(&cs.capture_binding, g_free);
    cs.handing_over = false;
    g_mutex_unlock(&cs.capture_lock);
    // The row and its option stay until the next capture: a thread that ended without input
    // (its wait failed) leaves the editor open, and a key pressed there is still stored.
}

void end_capture_thread(GuiState* gui) {
    CaptureState& cs = capture_state;
    stop_timeout();
    if (!cs.thread)
        return;
    g_mutex_lock(&cs.capture_lock);
    g_atomic_int_set(&cs.capture_taken, 1);
    g_mutex_unlock(&cs.capture_lock);
    send_wake(cs.wake[1]);
    thread_watch(cs.thread, gui);
}

void key_setting(GtkCellRenderer*, GtkCellEditable* editable, gchar* path, GuiState* gui) {
    if (!GTK_IS_ENTRY(editable))
        return;
    CaptureState& cs = capture_state;
    // The previous capture's thread may still wait for its last event; it must be gone
    // before the record is used again, and what it took goes to its own row.
    end_capture_thread(gui);

    // The editor says what it waits for; its text is no input.
    gtk_entry_set_text(GTK_ENTRY(editable), kCapturePrompt);
    gtk_editable_set_editable(GTK_EDITABLE(editable), FALSE);
    replace_string(gui->input_row_path, g_strdup(path));
    forget_editor(gui);
    gui->input_editable = editable;
    g_object_add_weak_pointer(G_OBJECT(editable),
                              reinterpret_cast<gpointer*>(&gui->input_editable));
    gui->capture_done = 0;

    g_signal_connect(editable, "button-press-event", G_CALLBACK(editable_mouse_cb), gui);
    g_signal_connect(editable, "key-press-event", G_CALLBACK(editable_key_cb), gui);
    g_signal_connect(editable, "remove-widget", G_CALLBACK(editor_removed), gui);

    // The row's list and option are fixed now: a port switch or another list later must not
    // redirect a joystick input that is handed over after the editing ended.
    g_clear_object(&cs.model);
    GtkTreeModel* model = gtk_tree_view_get_model(input_view(gui));
    g_clear_pointer(&cs.option_name, g_free);
    GtkTreeIter iter;
    if (model && gtk_tree_model_get_iter_from_string(model, &iter, path)) {
        cs.model = GTK_TREE_MODEL(g_object_ref(model));
        g_autofree char* tail = nullptr;
        gtk_tree_model_get(model, &iter, 1, &tail, -1);
        cs.option_name =
            input_option_name(gui->hotkeys_mode != 0, gui->system_id, gui->input_port, tail);
    }

    cs.capture_taken = 0;
    cs.capture_label = nullptr;
    cs.capture_binding = nullptr;
    cs.capture_slot = 0;
    cs.generation++;
    // A key held now, the one that may have started the editing among them, is no input.
    cs.ignored_keys = cs.keys_down;
    stop_timeout();
    cs.timeout_source = g_timeout_add(guint(capture_timeout_ms), capture_timed_out, gui);

    if (!cs.wake_open)
        cs.wake_open = open_wake_pipe(cs.wake);
    drain_wake(cs.wake[0]);
    g_autofree ThreadData* td = g_new(ThreadData, 1);
    td->gui = gui;
    td->generation = cs.generation;
    // Without the wake-up pipe nothing could end a waiting thread: keys only, then. Keys can
    // still be captured; without the thread nothing else will end the capture.
    cs.thread = cs.wake_open ? g_thread_try_new("joy_thread", joy_thread, td, nullptr) : nullptr;
    if (cs.thread != nullptr)
        td = nullptr; // the thread frees it
}

gboolean editable_key_cb(GtkWidget*, GdkEventKey* event, GuiState* gui) {
    if (holds(capture_state.ignored_keys, event->hardware_keycode))
        return TRUE; // down since before the capture: it counts once released and pressed
    const bool hotkeys = gui->hotkeys_mode != 0;
    const bool shift = (event->state & GDK_SHIFT_MASK) != 0;
    const bool ctrl = (event->state & GDK_CONTROL_MASK) != 0;
    const bool alt = (event->state & GDK_MOD1_MASK) != 0;
    // 1.x binds the physical key, 0.9.x the key symbol.
    const KeyCapture key =
        gui->emulator_series == EmulatorSeries::v1x
            ? capture_key_1x(event->hardware_keycode, shift, ctrl, alt, hotkeys, sdl_scancode_name)
            : capture_key(event->keyval, shift, ctrl, alt, hotkeys);
    if (key.action == KeyCapture::kPass)
        return FALSE;
    if (key.action == KeyCapture::kSwallow)
        return TRUE;

    CaptureState& cs = capture_state;
    g_mutex_lock(&cs.capture_lock);
    if (cs.capture_taken) {
        g_mutex_unlock(&cs.capture_lock);
        return TRUE;
    }
    g_atomic_int_set(&cs.capture_taken, 1);
    cs.handing_over = true;
    store_binding(gui, key.label.c_str(), kKeyboardDevice, key.binding.c_str());
    end_editing(gui);
    gui->capture_done = 1;
    cs.handing_over = false;
    g_mutex_unlock(&cs.capture_lock);
    return TRUE;
}

gboolean editable_mouse_cb(GtkWidget*, GdkEventButton*, GuiState*) {
    return TRUE;
}

namespace {

const char kClearMenuKey[] = "rovena-clear-menu";
const char kClearPathKey[] = "rovena-clear-path";

void clear_activated(GtkMenuItem* item, GuiState* gui) {
    const char* path = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kClearPathKey));
    if (path != nullptr)
        clear_input_binding(gui, path);
}

// The row menu of the list, made once and kept by the view.
GtkWidget* clear_menu(GtkWidget* view, GuiState* gui) {
    GtkWidget* menu = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), kClearMenuKey));
    if (menu != nullptr)
        return menu;
    menu = gtk_menu_new();
    GtkWidget* item = gtk_menu_item_new_with_label("Очистить назначение");
    g_signal_connect(item, "activate", G_CALLBACK(clear_activated), gui);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
    gtk_menu_attach_to_widget(GTK_MENU(menu), view, nullptr);
    g_object_set_data(G_OBJECT(view), kClearMenuKey, menu);
    return menu;
}

} // namespace

void clear_input_binding(GuiState* gui, const char* path) {
    GtkTreeModel* model = gtk_tree_view_get_model(input_view(gui));
    GtkTreeIter iter;
    if (model == nullptr || !gtk_tree_model_get_iter_from_string(model, &iter, path))
        return;
    // A capture waiting on a row ends first; it stores nothing.
    if (gui->input_editable != nullptr) {
        gtk_cell_editable_editing_done(gui->input_editable);
        gtk_cell_editable_remove_widget(gui->input_editable);
    }
    end_capture_thread(gui);
    g_autofree char* tail = nullptr;
    gtk_tree_model_get(model, &iter, 1, &tail, -1);
    g_autofree char* name =
        input_option_name(gui->hotkeys_mode != 0, gui->system_id, gui->input_port, tail);
    if (name == nullptr)
        return;
    if (level_edits(gui, name)) {
        // The level's line goes: the row shows the binding of the level below.
        write_level_option(gui, name, nullptr);
        read_input(gui);
        return;
    }
    set_row_texts(model, path, "", "");
    record_option_change(option_record(gui), name, "", OptionOrigin::changed_now);
    mark_duplicate_bindings(gui);
}

gboolean on_treeview_input_button_press_event(GtkWidget* widget, GdkEventButton* event,
                                              GuiState* gui) {
    if (event->type == GDK_BUTTON_PRESS && event->button == 3) {
        GtkTreeView* view = GTK_TREE_VIEW(widget);
        GtkTreePath* path = nullptr;
        if (!gtk_tree_view_get_path_at_pos(view, gint(event->x), gint(event->y), &path, nullptr,
                                           nullptr, nullptr))
            return TRUE;
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(view), path);
        GtkWidget* menu = clear_menu(widget, gui);
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        g_object_set_data_full(G_OBJECT(items->data), kClearPathKey, gtk_tree_path_to_string(path),
                               g_free);
        g_list_free(items);
        gtk_tree_path_free(path);
        gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, event->button,
                       event->time);
        return TRUE;
    }
    return event->type == GDK_2BUTTON_PRESS;
}

void watch_held_keys(GtkWidget* window) {
    g_signal_connect(window, "key-press-event", G_CALLBACK(key_went_down), nullptr);
    g_signal_connect(window, "key-release-event", G_CALLBACK(key_went_up), nullptr);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(keys_left), nullptr);
}

void set_capture_timeout(int ms) {
    capture_timeout_ms = ms;
}
