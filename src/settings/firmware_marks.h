// A warning beside each firmware entry of the system pages whose file is not where the emulator
// looks.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

// Packs a hidden warning icon beside every firmware entry of the system pages and judges them;
// each entry is judged again whenever its text changes (a chooser picked a file).
void add_firmware_marks(GuiState* gui);

// Judges every firmware entry again (after a run of the emulator, when a page is shown).
void check_firmware_marks(GuiState* gui);

// The warning icon beside a firmware entry, or nullptr.
GtkWidget* firmware_mark(GtkWidget* entry);
