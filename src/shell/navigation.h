// Navigation of the main window: global sections, systems and games.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

void global_selected(GtkTreeSelection* selection, GuiState* gui);
void system_selected(GtkTreeSelection* selection, GuiState* gui);
void game_selected(GtkTreeSelection* selection, GuiState* gui);
// The first selections, made once at start-up.
void select_rows(GuiState* gui);
