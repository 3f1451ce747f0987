// A joystick driving the game list while the main window is the active one.
#pragma once

#include <gtk/gtk.h>

#include "input/joystick_slot.h"

struct GuiState;

extern "C" {
// The preference "Управлять списком джойстиком".
void on_gamepadlist_toggled(GtkToggleButton* button, GuiState* gui);
}

// Watches the main window: its joysticks are read while it is active, and let go otherwise.
void start_gamepad(GuiState* gui);
void release_gamepad(GuiState* gui);
// Where the list finds its joysticks (tests give pipes); null for the system's. The input
// dialog has a source of its own.
void set_gamepad_source(GuiState* gui, JoystickSource source);
// True while the list's joysticks are open (tests wait for it).
bool gamepad_listening(GuiState* gui);
