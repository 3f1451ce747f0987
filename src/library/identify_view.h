// The game list's identification: the "Название" column, the status bar texts, the DAT folder
// preference, and the work handed to the identification thread after every fill of the list.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "library/identify.h"

struct GuiState;

extern "C" {
void on_datfolder_file_set(GtkFileChooserButton* chooser, GuiState* gui);
}

// The DAT folder in use: the one chosen, else the default ($XDG_DATA_HOME/rovena/dat). Never
// nullptr; owned by the record.
const char* dat_folder(GuiState* gui);
// Sets the DAT folder (nullptr: the default).
void set_dat_folder(GuiState* gui, const char* folder);
// Shows the DAT folder in the preferences dialog's chooser, as the dialog opens.
void show_dat_folder_choice(GuiState* gui);

// Puts the game name column beside the file name column.
void setup_identification(GuiState* gui);
// Hands the listed games to the identification thread, the first rows first; the column fills
// as results come.
void identify_listed_games(GuiState* gui);
// The same once the main loop has shown the new list; what was known of the old is dropped now.
void identify_listed_games_later(GuiState* gui);
// Identifies `path` too, ahead of the others (a file that appeared in the folder).
void identify_more(GuiState* gui, const char* path);
// Rows shown ahead of the others, after a scroll.
void identify_visible_first(GuiState* gui);
// True once every listed game has been looked at (at once without DAT files).
bool identification_done(GuiState* gui);
// Stops the identification thread (the cache is written) and frees what it found.
void release_identification(GuiState* gui);

// What is known of the listed game at `path`, or nullptr while nothing is.
const GameMatch* game_identity(GuiState* gui, const char* path);
// True when a listed game is identified.
bool any_game_identified(GuiState* gui);
// The case-folded game name of the identified game of the row of index `row` of the game
// model's array, for the search; "" for any other.
const char* game_identity_folded(GuiState* gui, size_t row);
// The rows of the model changed in place (a file added or removed): each row finds what is
// known of its file again.
void remap_identities(GuiState* gui);
// The module of the identified game's system ("psx"), or "" when not identified or not known.
std::string identified_module(GuiState* gui, const char* path);
// The games status bar for the selected game: " Выбранная игра: NAME", and what is known of it.
void show_selected_game(GuiState* gui);
// The count status bar: the games listed, and how many are identified while DAT files exist.
void show_game_count(GuiState* gui);
