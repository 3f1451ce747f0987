#include "shell/navigation.h"

#include "shell/gui_state.h"

// Not written yet.
void global_selected(GtkTreeSelection*, GuiState*) {}
void system_selected(GtkTreeSelection*, GuiState*) {}
void game_selected(GtkTreeSelection*, GuiState*) {}
void select_rows(GuiState*) {}
