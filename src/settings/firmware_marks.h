// What the system pages say about the emulator's files: a warning beside each firmware entry
// whose file is not where the emulator looks, and the tooltips of options an override file sets.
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

// Sets the tooltip of every option widget of `page`, and of the widgets of the selected
// system's options on the shared pages, to say whether an override file of the
// emulator's home sets its option, and puts back the document's tooltip where none does.
void check_page_overrides(GuiState* gui, GtkWidget* page);
