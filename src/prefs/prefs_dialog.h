// The preferences dialog, the tooltip switch and the About box.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

extern "C" {
void on_preferences_activate(GtkMenuItem* item, GuiState* gui);
void cancel_prefs(GtkButton* button, GuiState* gui);
gboolean close_prefs(GtkWidget* widget, GdkEvent* event, GuiState* gui);
void on_showtooltips_toggled(GtkToggleButton* button, GuiState* gui);
void on_rbnothing_activate(GtkButton* button, GuiState* gui);
void on_rbminimize_activate(GtkButton* button, GuiState* gui);
void on_rbhide_activate(GtkButton* button, GuiState* gui);
void show_about(GtkMenuItem* item, GuiState* gui);
}
// "toggled" of the "Visible" column of the systems list in the preferences dialog.
void on_cell_toggled(GtkCellRendererToggle* renderer, gchar* path, GuiState* gui);
// Switches the tooltips of every widget of one document that has a tooltip text.
void display_tooltips(GtkBuilder* builder, gboolean on);
// The same for the objects of the list (a part of a document built later).
void display_tooltips_of(GSList* objects, gboolean on);
