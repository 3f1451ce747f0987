// The preferences dialog, the tooltip switch and the About box.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

extern "C" {
G_MODULE_EXPORT void on_preferences_activate(GtkMenuItem* item, GuiState* gui);
G_MODULE_EXPORT void cancel_prefs(GtkButton* button, GuiState* gui);
G_MODULE_EXPORT gboolean close_prefs(GtkWidget* widget, GdkEvent* event, GuiState* gui);
G_MODULE_EXPORT void on_showtooltips_toggled(GtkToggleButton* button, GuiState* gui);
G_MODULE_EXPORT void on_rbnothing_activate(GtkButton* button, GuiState* gui);
G_MODULE_EXPORT void on_rbminimize_activate(GtkButton* button, GuiState* gui);
G_MODULE_EXPORT void on_rbhide_activate(GtkButton* button, GuiState* gui);
G_MODULE_EXPORT void show_about(GtkMenuItem* item, GuiState* gui);
}
// "toggled" of the "Visible" column of the systems list in the preferences dialog.
void on_cell_toggled(GtkCellRendererToggle* renderer, gchar* path, GuiState* gui);
// Switches the tooltips of every widget of one document that has a tooltip text.
void display_tooltips(GtkBuilder* builder, gboolean on);
// The same for the objects of the list (a part of a document built later).
void display_tooltips_of(GSList* objects, gboolean on);
