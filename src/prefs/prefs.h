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
// The text of the preferences file for the present state (new string, its length in *length);
// nullptr before the documents are loaded.
gchar* prefs_file_text(GuiState* gui, gsize* length);
// Writes that text as the preferences file (atomically, mode 0600), removing the temporary
// copies an interrupted earlier write left. False, with the reason, when it cannot.
bool write_prefs_text(const char* text, gsize length, GError** error);
// Writes the preferences file; false, with the reason, when it cannot.
bool save_prefs(GuiState* gui, GError** error);
// Gives toggles just built the states the preferences kept for them.
void restore_kept_toggles(GuiState* gui);
