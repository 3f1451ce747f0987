// The game list and the remembered folders.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

extern "C" {
G_MODULE_EXPORT void open_folder(GtkWidget* widget, GuiState* gui);
G_MODULE_EXPORT void remove_folder(GtkWidget* widget, GuiState* gui);
G_MODULE_EXPORT void fill_list(GtkComboBox* combo, GuiState* gui);
G_MODULE_EXPORT void header_clicked(GtkTreeViewColumn* column, GuiState* gui);
G_MODULE_EXPORT void on_radiomenuall_activate(GtkMenuItem* item, GuiState* gui);
G_MODULE_EXPORT void on_radiomenuzip_activate(GtkMenuItem* item, GuiState* gui);
G_MODULE_EXPORT void on_radiomenucue_activate(GtkMenuItem* item, GuiState* gui);
G_MODULE_EXPORT void on_normalmenu_activate(GtkMenuItem* item, GuiState* gui);
G_MODULE_EXPORT void on_recursivemenu_activate(GtkMenuItem* item, GuiState* gui);
}
