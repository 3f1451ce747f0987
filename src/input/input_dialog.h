// The input dialog: controller and command-key bindings.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

extern "C" {
G_MODULE_EXPORT void on_input_clicked(GtkButton* button, GuiState* gui);
}
