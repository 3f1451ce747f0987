#include "input/capture.h"

#include <cstdio>
#include <vector>

#include "input/bindings.h"
#include "input/joystick_id.h"
#include "input/scancode_names.h"
#include "platform/joydev.h"
#include "settings/option_record.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

CaptureState capture_state = {};

namespace {

const char kKeyboardDevice[] = "Клавиатура";

// What the thread and its hand-over need to tell which capture they belong to.
struct ThreadData {
    GuiState* gui;
    guint generation;
};

GtkTreeView* input_view(GuiState* gui) {
    return GTK_TREE_VIEW(gtk_builder_get_object(gui->system_builder, "treeview_input"));
}

// Writes the row of the capture and stores the binding under the row's option.
void store_binding(GuiState* gui, const char* label, const char* device, const char* binding) {
    CaptureState& cs = capture_state;
    GtkTreeIter iter;
    if (cs.model && gui->input_row_path &&
        gtk_tree_model_get_iter_from_string(cs.model, &iter, gui->input_row_path)) {
        // The view shows the offered rows of the list through a filter.
        GtkTreeModel* store = cs.model;
        GtkTreeIter row = iter;
        if (GTK_IS_TREE_MODEL_FILTER(cs.model)) {
            store = gtk_tree_model_filter_get_model(GTK_TREE_MODEL_FILTER(cs.model));
            gtk_tree_model_filter_convert_iter_to_child_iter(GTK_TREE_MODEL_FILTER(cs.model), &row,
                                                             &iter);
        }
        if (GTK_IS_LIST_STORE(store))
            gtk_list_store_set(GTK_LIST_STORE(store), &row, 2, label, 3, device ? device : "", -1);
    }
    if (!cs.option_name)
        return;
    record_option_change(option_record(gui), cs.option_name, binding, OptionOrigin::changed_now);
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
    if (!capture_state.handing_over) {
        // Nobody waits for a key any more; a joystick input already taken is still stored.
        g_mutex_lock(&capture_state.capture_lock);
        g_atomic_int_set(&capture_state.capture_taken, 1);
        g_mutex_unlock(&capture_state.capture_lock);
    }
    forget_editor(gui);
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
            if (joydev_event_counts(event->type, event->value))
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

    ThreadData* done = g_new(ThreadData, 1);
    *done = *td;
    g_free(td);
    // An idle source, not g_main_context_invoke: that would run the hand-over on this thread
    // whenever the GUI thread is between two iterations of its loop.
    g_idle_add_full(G_PRIORITY_DEFAULT, thread_ended, done, g_free);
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

    gtk_entry_set_text(GTK_ENTRY(editable), "");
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
    g_free(cs.option_name);
    cs.option_name = nullptr;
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

    if (!cs.wake_open)
        cs.wake_open = open_wake_pipe(cs.wake);
    drain_wake(cs.wake[0]);
    ThreadData* td = g_new(ThreadData, 1);
    td->gui = gui;
    td->generation = cs.generation;
    // Without the wake-up pipe nothing could end a waiting thread: keys only, then.
    cs.thread = cs.wake_open ? g_thread_try_new("joy_thread", joy_thread, td, nullptr) : nullptr;
    if (!cs.thread) {
        g_free(td);
        // Keys can still be captured; without the thread nothing else will end the capture.
    }
}

gboolean editable_key_cb(GtkWidget*, GdkEventKey* event, GuiState* gui) {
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

gboolean on_treeview_input_button_press_event(GtkWidget*, GdkEventButton* event, GuiState*) {
    return event->type == GDK_2BUTTON_PRESS;
}
