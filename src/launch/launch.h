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

// Stops the running emulator: SIGTERM, then SIGKILL when it has not ended 3 seconds later, each
// with a line in the log; the end of the run is handled as any other, without an error dialog.
// False when none runs or its stop is already under way.
bool stop_emulator(GuiState* gui);

// Turns the main loop until the running emulator's end has been handled.
void wait_for_emulator_end(GuiState* gui);

// Launches a file that is not the selected game; the selection stays.
void launch_other_file(GuiState* gui, const char* path);

extern "C" {
// Launches rom_path unless the emulator runs already or no game is selected.
void row_exec(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column, GuiState* gui);
void play_exec(GtkButton* button, GuiState* gui);
// Launches a file picked in a chooser; the selected game stays selected.
void open_rom(GtkMenuItem* item, GuiState* gui);
// "Остановить эмулятор" (the button beside the launch button and the menu item).
void on_stop_emulator(GtkWidget* widget, GuiState* gui);
// The end of the emulator's run: its output, its error, the window and the buttons.
void child_watch(GPid pid, gint status, gpointer gui);
}
