// A read-only view of the next command line, before anything is started.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

struct GuiState;

// One line of the view: the program, one option's name and value, or another argument,
// exactly as the launch passes them (secrets masked), and a note shown beside them, apart from
// the arguments ("" for none).
struct PreviewLine {
    std::vector<std::string> arguments;
    std::string note;
};

// The lines for the next launch of the selected game; empty when no game is selected.
std::vector<PreviewLine> command_preview(GuiState* gui);

// The whole command of the lines as one shell-quoted line, as "Копировать" copies it.
std::string command_preview_copy(const std::vector<PreviewLine>& lines);

// The view's window while it is open, or nullptr.
GtkWidget* command_preview_window(GuiState* gui);

extern "C" {
// "Показать командную строку…": opens the view for the selected game.
void show_command_line(GtkMenuItem* item, GuiState* gui);
}
