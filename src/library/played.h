// What was played, on screen: the history of each launch, the recent and favourite games the
// list can show instead of a folder, and the details pane beside the list (the game, its
// plays, its cover and its save states).
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

struct GuiState;
struct PlayedState;

// What the list shows (GuiState::list_shows, the preferences' "List Shows").
constexpr int kShowFolder = 0;
constexpr int kShowRecent = 1;
constexpr int kShowFavourites = 2;

extern "C" {
void on_showfoldermenu_activate(GtkMenuItem* item, GuiState* gui);
void on_showrecentmenu_activate(GtkMenuItem* item, GuiState* gui);
void on_showfavouritesmenu_activate(GtkMenuItem* item, GuiState* gui);
// Adds the selected game to the favourites, or takes it out.
void on_favouritemenuitem_activate(GtkMenuItem* item, GuiState* gui);
void on_coversfolder_selection_changed(GtkFileChooser* chooser, GuiState* gui);
}

// Sets up the details pane, the list's marks, its context menu and Ctrl+D, and starts reading
// the history off the main thread. Called once at start-up, after the first selections.
void start_played(GuiState* gui);
// Waits for the history's reader and drops everything; the history is already on disk.
void release_played(GuiState* gui);

// The games the list shows in the recent or favourites view, newest first: their paths.
std::vector<std::string> played_list_paths(GuiState* gui);

// False, after telling the user "Файл не найден: <path>", when the game to launch is gone.
bool game_file_present(GuiState* gui, const char* path);
// A launch of `game` started now, and the end of that run.
void played_launch_started(GuiState* gui, const char* game);
void played_launch_ended(GuiState* gui);

// The history as it stands (for tests and the details pane): plays and play time of a game.
struct GameHistory;
const GameHistory* played_history_of(GuiState* gui, const char* game);
bool played_is_favourite(GuiState* gui, const char* game);
void played_set_favourite(GuiState* gui, const char* game, bool favourite);

// The covers' folder of the preferences ("" for none).
const std::string& played_covers_folder(GuiState* gui);
void played_set_covers_folder(GuiState* gui, const char* folder);
// The details pane's divider, as the preferences keep it.
int played_pane_position(GuiState* gui);
void played_set_pane_position(GuiState* gui, int position);

// True once the history read at start-up is in (tests wait for it).
bool played_history_loaded(GuiState* gui);
// True while the details pane waits for the cover and states of the selected game.
bool played_details_pending(GuiState* gui);
