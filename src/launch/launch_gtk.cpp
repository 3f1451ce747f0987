#include "launch/launch.h"

#include "shell/gui_state.h"

// Not written yet.
void row_exec(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, GuiState*) {}
void play_exec(GtkButton*, GuiState*) {}
void open_rom(GtkMenuItem*, GuiState*) {}
