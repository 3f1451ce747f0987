// The front-end's preferences file.
#pragma once

#include <gtk/gtk.h>

#include "shell/glib_ptr.h"

struct GuiState;

// Loads the preferences and applies the GUI group; returns the key file (still to be given to
// load_emu_options) or nullptr.
KeyFilePtr load_prefs(GuiState* gui);
// Merges the saved emulator options into the option record. Drops from `prefs` the options
// this emulator cannot take.
void load_emu_options(GKeyFile* prefs, GuiState* gui);
// Writes the preferences file.
void save_prefs(GuiState* gui);
