// Launching the emulator on a game and watching it.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

extern "C" {
G_MODULE_EXPORT void row_exec(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column,
                              GuiState* gui);
G_MODULE_EXPORT void play_exec(GtkButton* button, GuiState* gui);
G_MODULE_EXPORT void open_rom(GtkMenuItem* item, GuiState* gui);
}
