#include "settings/binding.h"

#include "shell/gui_state.h"

// Not written yet: the widgets keep the documents' own values.
void set_values(GtkBuilder*, GuiState*) {}
