// The front-end's preferences file.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

// Loads the preferences and applies the GUI group; returns the key file (still to be handed
// to load_emu_options) or nullptr.
GKeyFile* load_prefs(GuiState* gui);
// Merges the saved emulator options into option_values and changed_options; frees the file.
void load_emu_options(GKeyFile* prefs, GuiState* gui);
// Writes the preferences file.
void save_prefs(GuiState* gui);
