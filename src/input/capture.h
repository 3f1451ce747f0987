// Capture of one binding: a key pressed in the cell editor or a joystick event read by the
// capture thread, whichever takes the capture record's lock first.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "input/joystick_slot.h"

struct GuiState;

// What the cell editor reads while a capture waits for an input.
extern const char kCapturePrompt[];

// The hand-over record between the capture thread and the GUI thread; the program's only
// global. The lock guards capture_taken, GuiState::capture_done and the hand-over.
struct CaptureState {
    GMutex capture_lock;
    int capture_taken;     // an input was taken: keys are ignored, the thread ends on waking
    char* capture_binding; // written by the thread after it took the capture
    char* capture_label;
    int capture_slot;

    // GUI thread only.
    GThread* thread;     // the capture thread, until it is joined
    guint generation;    // counts captures, so a late hand-over of an old thread is ignored
    GtkTreeModel* model; // the list being edited (a reference) and the row's option name,
    char* option_name;   // fixed when the capture starts, whatever the dialog shows later
    bool handing_over;   // the lock is held by a hand-over, which may end the cell editing
    int wake[2];         // the pipe that wakes a waiting thread, opened at the first capture
    bool wake_open;
    guint timeout_source;              // ends a capture that gets no input in time
    std::vector<guint16> keys_down;    // hardware keycodes pressed and not yet released
    std::vector<guint16> ignored_keys; // down when the capture began: no input until released

    // Capture threads only, one at a time: the direction (-1, 0, 1) in which each axis of each
    // slot is deflected beyond the threshold, so a stick already held is no input.
    signed char axis_held[kJoystickSlots][256];
};

extern CaptureState capture_state;

extern "C" {
void key_setting(GtkCellRenderer* renderer, GtkCellEditable* editable, gchar* path, GuiState* gui);
gboolean editable_key_cb(GtkWidget* widget, GdkEventKey* event, GuiState* gui);
gboolean editable_mouse_cb(GtkWidget* widget, GdkEventButton* event, GuiState* gui);
gboolean on_treeview_input_button_press_event(GtkWidget* widget, GdkEventButton* event,
                                              GuiState* gui);
}

// Follows the keys pressed and released in `window`, so that a key already down when a
// capture begins is not taken for its input.
void watch_held_keys(GtkWidget* window);

// How long a capture waits for an input before it ends and leaves the binding as it was
// (5 s unless a test wants less).
void set_capture_timeout(int ms);

// Stores the empty binding, the emulator's own for an unbound input, under the option of the
// row at `path` of the input dialog's list, and empties the row.
void clear_input_binding(GuiState* gui, const char* path);

// Body of the capture thread; returns 0.
gpointer joy_thread(gpointer data);

// Joins an ended capture thread and stores what it captured; GUI thread.
void thread_watch(GThread* thread, GuiState* gui);

// Ends a capture thread that may still be waiting: takes the capture, wakes the thread through
// its pipe and joins it. Must run before the devices are closed. Nothing happens without a
// thread.
void end_capture_thread(GuiState* gui);
