// The one application record. It lives on the main function's frame for the whole run and is
// the user data of every handler.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>

#include "input/joystick_slot.h"
#include "platform/emulator_series.h"
#include "settings/option_record.h"

struct FolderWalks;
struct PlayedState;
// Defined where PlayedState is: its loader is joined and its details worker stopped first.
struct PlayedStateDeleter {
    void operator()(PlayedState* played) const;
};
struct GamepadState;
// Defined where GamepadState is: its devices are closed and its sources removed first.
struct GamepadStateDeleter {
    void operator()(GamepadState* pad) const;
};
struct PrefsAutosave;
// Defined where PrefsAutosave is: its write under way is joined and its sources removed first.
struct PrefsAutosaveDeleter {
    void operator()(PrefsAutosave* save) const;
};
struct Identification;
// Defined where Identification is: its thread is stopped (the cache written) and its sources
// removed first.
struct IdentificationDeleter {
    void operator()(Identification* identification) const;
};
struct GameSearch;
struct GameSearchDeleter {
    void operator()(GameSearch* search) const;
};
struct FolderWatch;
// Defined where FolderWatch is: its monitors are cancelled and its sources removed first.
struct FolderWatchDeleter {
    void operator()(FolderWatch* watch) const;
};
struct GameModel;
struct SettingLevels;
// Defined where FolderWalks is: the walks' threads are joined before it goes.
struct FolderWalksDeleter {
    void operator()(FolderWalks* walks) const;
};
// Defined where SettingLevels is: a pending refill of a widget is dropped with it.
struct SettingLevelsDeleter {
    void operator()(SettingLevels* levels) const;
};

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
    // The states the preferences gave toggles whose part of the window is not built yet
    // (prefs/prefs.h), by widget id.
    std::map<std::string, bool> kept_toggles;
    GHashTable* emulator_options = nullptr;
    gchar* emulator_option_names = nullptr; // the strings of emulator_options, one block
    // Where each changed option's value came from (settings/option_origin.h).
    GHashTable* option_origins = nullptr;
    // The folder walks of the game list (library/library_gtk.cpp), owned by that module.
    std::unique_ptr<FolderWalks, FolderWalksDeleter> folder_walks;
    // What the list shows: the folder, the recent games or the favourites (library/played.h).
    int list_shows = 0;
    // The history, the views over it and the details pane (library/played_gtk.cpp); the
    // joystick on the list (input/gamepad_gtk.cpp).
    std::unique_ptr<PlayedState, PlayedStateDeleter> played;
    std::unique_ptr<GamepadState, GamepadStateDeleter> gamepad;
    // The background saving of the preferences (prefs/autosave_gtk.cpp).
    std::unique_ptr<PrefsAutosave, PrefsAutosaveDeleter> prefs_autosave;
    // Where the system pages edit and the override files read for it (settings/levels_gtk.cpp).
    std::unique_ptr<SettingLevels, SettingLevelsDeleter> setting_levels;
    // What the listed games were identified as (library/identify_gtk.cpp), and the folder of
    // the game databases it reads (nullptr: the default).
    std::unique_ptr<Identification, IdentificationDeleter> identification;
    gchar* dat_folder = nullptr;
    // The parts of the interface built so far (set of names), which part holds each id (read
    // when first asked), and where their texts come from (shell/pieces.h; nullptr: embedded).
    GHashTable* built_pieces = nullptr;
    GHashTable* piece_ids = nullptr;
    GBytes* (*piece_text)(const char* name) = nullptr;
    // Looks `id` up in `builder`, building the part that holds it first (see ui_object below).
    GObject* (*find_object)(GuiState* gui, GtkBuilder* builder, const char* id) = nullptr;
    // The game list's search (library/search_gtk.cpp).
    std::unique_ptr<GameSearch, GameSearchDeleter> game_search;
    // The watch of the listed folder (library/watch_gtk.cpp).
    std::unique_ptr<FolderWatch, FolderWatchDeleter> folder_watch;
};

// The object `id` of `builder` (the main or the system document), the part of the document that
// holds it built first if it is not yet: for what must be read even while it is not on screen.
inline GObject* ui_object(GuiState* gui, GtkBuilder* builder, const char* id) {
    if (gui->find_object != nullptr)
        return gui->find_object(gui, builder, id);
    return builder != nullptr ? gtk_builder_get_object(builder, id) : nullptr;
}

// Whether the front-end's own toggle `id` of the main document is on: while the part of the
// window holding it is not built, the state the preferences gave it (kept_toggles).
inline bool own_toggle_on(const GuiState* gui, const char* id) {
    GObject* object =
        gui->main_builder != nullptr ? gtk_builder_get_object(gui->main_builder, id) : nullptr;
    if (object != nullptr)
        return GTK_IS_TOGGLE_BUTTON(object) &&
               gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(object));
    auto kept = gui->kept_toggles.find(id);
    return kept != gui->kept_toggles.end() && kept->second;
}

// The record's option tables, for the functions of settings/option_record.h.
inline OptionRecord option_record(const GuiState* gui) {
    return {gui->option_values, gui->changed_options, gui->option_origins};
}
