#include "prefs/prefs_dialog.h"

#include "shell/gui_state.h"

// Not written yet.
void on_preferences_activate(GtkMenuItem*, GuiState*) {}
void show_about(GtkMenuItem*, GuiState*) {}
void on_cell_toggled(GtkCellRendererToggle*, gchar*, GuiState*) {}
