#include "input/input_dialog.h"

#include "shell/gui_state.h"

// Not written yet.
void on_input_clicked(GtkButton*, GuiState*) {}
