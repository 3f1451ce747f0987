// The input dialog: controller and command-key bindings.
#pragma once

#include <gtk/gtk.h>

#include <string>

struct GuiState;

extern "C" {
void on_input_clicked(GtkButton* button, GuiState* gui);
void switch_page(GtkNotebook* notebook, gpointer page, guint page_num, GuiState* gui);
gboolean close_input(GtkWidget* widget, GdkEvent* event, GuiState* gui);
void cancel_input(GtkButton* button, GuiState* gui);
}

// Shows tabs 1 to count of the port notebook and selects "port1.".
void set_ports(int count, GtkNotebook* notebook, GuiState* gui);
// Hides the tabs and selects "builtin.", for systems without ports.
void set_builtin(GtkNotebook* notebook, GuiState* gui);
// Puts the right list into the tree view and shows the stored bindings of its rows.
void read_input(GuiState* gui);
// Closes the joysticks' nodes, once no capture thread can use them any more.
void close_channels(GuiState* gui);
// At quit: closes the dialog if it is open, as its close button does (so a capture in progress
// is handed over and the devices are closed), and frees the device names of the slots. Safe to
// repeat.
void release_input(GuiState* gui);

// Marks each row of the dialog's list whose binding another row of the list holds as well:
// a warning icon in the binding column, and a tooltip naming the other rows.
void mark_duplicate_bindings(GuiState* gui);
// The warning of row `row` of the list shown ("Эта же клавиша назначена: …"), "" for none.
std::string duplicate_tooltip_of_row(GuiState* gui, int row);
