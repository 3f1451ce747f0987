// The preferences dialog and the About box.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

extern "C" {
G_MODULE_EXPORT void on_preferences_activate(GtkMenuItem* item, GuiState* gui);
G_MODULE_EXPORT void show_about(GtkMenuItem* item, GuiState* gui);
}
// "toggled" of the "Visible" column of the systems list in the preferences dialog.
void on_cell_toggled(GtkCellRendererToggle* renderer, gchar* path, GuiState* gui);
