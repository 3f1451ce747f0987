// Navigation of the main window: global sections, systems and games.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

void global_selected(GtkTreeSelection* selection, GuiState* gui);
void system_selected(GtkTreeSelection* selection, GuiState* gui);
void game_selected(GtkTreeSelection* selection, GuiState* gui);
// Judges again what the selected system's page says of the emulator's files: the override
// tooltips (they depend on the selected game and the per-game folder) and the firmware marks
// (they depend on the firmware folder).
void judge_system_notes(GuiState* gui);
// Makes the main notebook's pages judge them again whenever they change.
void judge_notes_on_changes(GuiState* gui);
// The same for a firmware or per-game folder entry, connected when its section is built.
void judge_notes_on_entry(GtkWidget* entry, GuiState* gui);
// Builds what a switch of the main notebook or of the system tabs shows, the first time.
// Connected before judge_notes_on_changes.
void follow_shown_pages(GuiState* gui);
// Hides the content of every tab of the main notebook but the one shown (GTK would lay the
// hidden tabs out whole at start-up); each is shown, its captions fitted, when its tab is.
void hide_unshown_tabs(GuiState* gui);
// Whether `widget` lies in a tab whose content has not been shown yet.
bool waits_for_its_tab(GuiState* gui, GtkWidget* widget);
// The first selections, made once at start-up.
void select_rows(GuiState* gui);
