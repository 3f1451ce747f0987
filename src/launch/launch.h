// Launching the emulator on a game and watching it.
#pragma once

#include <gtk/gtk.h>

#include "launch/command_line.h"
#include "launch/overrides.h"

struct GuiState;

// What the next launch passes: the changed options with their values, the connection switch
// and the game.
LaunchCommand launch_command(GuiState* gui);

// The command line of the next launch as one string (secrets not masked). New string.
gchar* build_command_win(GuiState* gui);

// The override files of the next launch of `game` (nullptr: none selected).
OverrideContext override_context(GuiState* gui, const char* game);

// For each option of the command that an override file sets: the option and that file.
std::vector<std::pair<std::string, std::string>> command_overrides(GuiState* gui,
                                                                   const LaunchCommand& command);

// Launches a file that is not the selected game; the selection stays.
void launch_other_file(GuiState* gui, const char* path);

extern "C" {
// Launches rom_path unless the emulator runs already or no game is selected.
G_MODULE_EXPORT void row_exec(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column,
                              GuiState* gui);
G_MODULE_EXPORT void play_exec(GtkButton* button, GuiState* gui);
// Launches a file picked in a chooser; the selected game stays selected.
G_MODULE_EXPORT void open_rom(GtkMenuItem* item, GuiState* gui);
// The end of the emulator's run: its output, its error, the window and the buttons.
G_MODULE_EXPORT void child_watch(GPid pid, gint status, gpointer gui);
}
