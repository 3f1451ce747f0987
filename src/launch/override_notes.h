// The tooltips of the option widgets whose option an override file of the emulator sets.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

// Sets the tooltip of every option widget of `page`, and of the widgets of the selected
// system's options on the shared pages, to say whether an override file of the
// emulator's home sets its option, and puts back the document's tooltip where none does.
void check_page_overrides(GuiState* gui, GtkWidget* page);
