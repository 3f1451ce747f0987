// Where the system pages edit: "для всех игр" (the record: the command line and the
// emulator's configuration), the shown system's override file, or the selected game's. At the
// last two the pages show each option's value at that level, mark what the level's file sets,
// and write a change into that file at once.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "settings/option_levels.h"

struct GuiState;

// The level and the files it reads, owned by GuiState::setting_levels.
struct SettingLevels;

// What the rooms above tell the levels: the module of an identified game (a CD image's system,
// which no extension tells), and who must hear that a level's file changed (the override
// notes of the pages). Start-up sets both.
using IdentifiedModule = std::string (*)(GuiState* gui, const char* game);
using LevelFilesChanged = void (*)(GuiState* gui);
void set_level_sources(GuiState* gui, IdentifiedModule identified, LevelFilesChanged changed);

// The module that loads a game: from an extension only one module takes, else from the game's
// identified system; "" when neither tells.
std::string game_level_module(GuiState* gui, const char* game);

// Frees what GuiState::setting_levels holds.
void release_setting_levels(GuiState* gui);

// Puts the rows of the level choice in line with the shown system and the selected game, and,
// when the chosen level is no longer offered, goes to the nearest one that is. The navigation
// calls it when the system or the game changes.
void update_level_choice(GuiState* gui);

// The level the pages edit now.
SettingLevel shown_level(GuiState* gui);

// The override file of the shown level ("" for all games).
std::string shown_level_file(GuiState* gui);

// Whether a change of the option (full name) goes to the shown level's file rather than to the
// record: a level is shown and the option is its system's.
bool level_edits(GuiState* gui, const char* full_name);

// The value a widget shows for the option: at a level that edits it, its value there (the
// game's file, the system's file, then the record); elsewhere the record's.
const char* level_value(GuiState* gui, const char* full_name);

// Writes a widget's new value into the level's file. When it cannot be written the user is
// told why and the widget shows the level's value again.
void store_level_change(GtkWidget* widget, const char* full_name, const char* value, GuiState* gui);

// Writes (or, with nullptr, removes) an option's line in the shown level's file, for an
// option the level edits; the user is told when it cannot be written. False then.
bool write_level_option(GuiState* gui, const char* full_name, const char* value);

// Removes the option's line from the level's file, so the level below decides again.
void reset_level_option(GtkWidget* widget, GuiState* gui);

// Whether the shown level's file sets the option of this bound widget.
bool set_at_level(GtkWidget* widget, GuiState* gui);

// The context menu a bound widget offers at a level: "Сбросить" when its option is set there.
// New floating menu, or nullptr when there is nothing to offer.
GtkWidget* level_menu(GtkWidget* widget, GuiState* gui);

// Connects a bound widget's right click (and an entry's own menu) to level_menu.
void connect_level_menu(GtkWidget* widget, GuiState* gui);

// Fills and marks the bound widgets of the shown system's pages for the shown level.
void show_level(GuiState* gui);

// The kind of value an option (key form) takes, judged by the widget that edits it.
ValueKind option_value_kind(GuiState* gui, const std::string& key);

// The override files the emulator reads for a game, in its order: the module's, then the
// game's own; none when the module that loads the game is not known.
std::vector<std::string> game_level_files(GuiState* gui, const char* game);

// The game's own override file, "" when the module that loads it is not known.
std::string game_level_file(GuiState* gui, const char* game);

// The game's own override file when there is one, else "". The pgconfig folder is listed once
// and again after the front-end changed something there or forget_own_files was called.
std::string own_settings_file(GuiState* gui, const char* game);
void forget_own_files(GuiState* gui);

// Removes the game's own override file after the user agreed; the shown level and the game
// list follow. False when there was none, the user declined, or it could not be removed (the
// user is told why).
bool delete_game_settings(GuiState* gui, const char* game);

extern "C" {
void level_changed(GtkComboBox* combo, GuiState* gui);
}
