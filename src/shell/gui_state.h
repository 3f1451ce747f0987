// The one application record. It lives on the main function's frame for the whole run and is
// the user data of every handler.
#pragma once

#include <gtk/gtk.h>

#include "input/joystick_slot.h"
#include "settings/option_record.h"
#include "shell/emulator_series.h"

struct FolderWalks;
struct Identification;
struct GameSearch;
struct FolderWatch;
struct GameModel;

// What the main window does while the emulator runs (GuiState::launch_action, the preferences'
// "ActionLaunch").
constexpr int kLaunchKeepWindow = 0;
constexpr int kLaunchIconify = 1;
constexpr int kLaunchHide = 2;

struct GuiState {
    GtkWidget* main_window = nullptr;
    GtkWidget* prefs_dialog = nullptr;
    GtkWidget* input_dialog = nullptr;
    GtkWidget* folder_combo = nullptr;
    GtkWidget* host_combo = nullptr;
    GtkWidget* game_statusbar = nullptr;
    GtkWidget* count_statusbar = nullptr;
    GtkWidget* game_view = nullptr;
    GtkWidget* game_scroll = nullptr;
    GtkWidget* system_notebook = nullptr;
    GtkWidget* global_notebook = nullptr;
    GtkWidget* play_button = nullptr;
    GtkWidget* system_view = nullptr;
    GtkWidget* global_view = nullptr;
    GtkTextBuffer* frontend_log = nullptr;
    GtkTextBuffer* emulator_log = nullptr;
    GtkBuilder* system_builder = nullptr;
    GtkBuilder* main_builder = nullptr;
    GtkBuilder* settings_builder = nullptr;
    GtkTreeViewColumn* game_column = nullptr;
    GameModel* game_store = nullptr; // the game list's model; reference held by the record
    GtkCellEditable* input_editable = nullptr;
    GdkPixbuf* app_icon = nullptr; // reference held by the record
    int view_mode = 0;             // kViewFolder or kViewRecursive (library/game_entries.h)
    int filter_mode = 0;           // kFilterAll, kFilterZip or kFilterRom (the same)
    int system_type = -1;          // unset until a system is selected
    gchar* bin_path = nullptr;
    gchar* rom_path = nullptr;
    gchar* rom_dir = nullptr;
    gchar* rom_name = nullptr;
    gchar* cfg_path = nullptr;
    GHashTable* option_values = nullptr;   // name without "-" -> value text
    GHashTable* changed_options = nullptr; // set of full names with "-"
    GSList* option_widgets = nullptr;      // not owning the widgets
    int executing = 0;
    int cfg_stale = 0;
    int has_nes_overclock = 0;
    int has_md_overclock = 0;
    gchar* command_line = nullptr;
    gchar* system_id = nullptr;
    gchar* system_name = nullptr;
    gchar* input_row_path = nullptr;
    gchar* input_port = nullptr;
    int loading_values = 0;
    int launch_action = 0; // kLaunchKeepWindow, kLaunchIconify or kLaunchHide (below)
    JoystickSlot joysticks[kJoystickSlots];
    JoystickSource joystick_source = nullptr; // null: the system's joydev devices
    int capture_done = 1;
    int hotkeys_mode = 0;
    gchar* error_text = nullptr;
    // The version family of the emulator found at start-up, and the folder where it keeps its
    // files ("stdout.txt", its configuration): its own folder, or a per-user one.
    EmulatorSeries emulator_series = EmulatorSeries::none;
    gchar* emulator_home = nullptr;
    // The option names (without "-") the emulator's configuration held when start-up read it,
    // before the preferences were merged: the options this emulator has. nullptr: not known.
    GHashTable* emulator_options = nullptr;
    // Where each changed option's value came from (settings/option_origin.h).
    GHashTable* option_origins = nullptr;
    // The folder walks of the game list (library/library_gtk.cpp), owned by that module.
    FolderWalks* folder_walks = nullptr;
    // What the listed games were identified as (library/identify_gtk.cpp), owned by that module,
    // and the folder of the game databases it reads (nullptr: the default).
    Identification* identification = nullptr;
    gchar* dat_folder = nullptr;
    // The game list's search (library/search_gtk.cpp), owned by that module.
    GameSearch* game_search = nullptr;
    // The watch of the listed folder (library/watch_gtk.cpp), owned by that module.
    FolderWatch* folder_watch = nullptr;
};

// The record's option tables, for the functions of settings/option_record.h.
inline OptionRecord option_record(const GuiState* gui) {
    return {gui->option_values, gui->changed_options, gui->option_origins};
}
