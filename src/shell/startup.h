// Start-up and shutdown of the front-end.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

// The texts of the three interface documents.
struct UiDocuments {
    const char* main;
    const char* system;
    const char* settings;
    // The parts built when first shown, by name (shell/pieces.h); nullptr: the embedded ones.
    GBytes* (*piece)(const char* name) = nullptr;
};

// The documents embedded in the program.
UiDocuments embedded_documents();

// Runs start-up up to the point where the main window is shown. Returns 0 when the front-end
// is ready, or the exit status (1) when start-up failed; the failure has been reported then.
int start_up(GuiState* gui, int* argc, char*** argv, const UiDocuments& docs);

// How long start-up waits for the emulator's one run without arguments (10 s unless a test
// wants less).
void set_first_run_limit(int ms);

// Lists the folder of `file` (an absolute path to a game), selects the file once the list is
// filled and launches it as Enter on the list would.
void open_start_file(GuiState* gui, const char* file);

// Shows the main window and gives the game list the keyboard focus.
void present_main_window(GuiState* gui);

// Runs the main loop until quit or delete ends it; returns the program's exit status.
int run_main_loop();

// Modal error dialog; its text is also written to standard output once it is closed. A hint,
// when given, is the dialog's secondary text (what to do) and follows the text on the output.
void show_error(const char* text, const char* hint = nullptr);

// Asks whether to pick the emulator by hand and runs the chooser; returns the chosen path
// (UTF-8, newly allocated) or nullptr.
gchar* show_chooser(const char* question, GuiState* gui);

// Releases everything the record owns (builders, tables, strings); widgets stay to GTK.
void release_state(GuiState* gui);

extern "C" {
// "activate" of the quit menu item; also run by the main window's "delete-event".
void quit(GtkWidget* widget, GuiState* gui);
}
