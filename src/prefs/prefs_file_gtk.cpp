#include "prefs/prefs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "launch/log.h"
#include "library/game_entries.h"
#include "library/identify_view.h"
#include "library/library.h"
#include "library/played.h"
#include "platform/prefs_path.h"
#include "platform/user_folders.h"
#include "prefs/prefs_keys.h"
#include "settings/known_options.h"
#include "settings/version_values.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

namespace {

const int kPrefsFileMode = 0600; // it may hold the netplay password and game key

GObject* main_object(GuiState* gui, const char* id) {
    return gtk_builder_get_object(gui->main_builder, id);
}

GObject* settings_object(GuiState* gui, const char* id) {
    return gtk_builder_get_object(gui->settings_builder, id);
}

GtkToggleButton* toggle(GObject* object) {
    return GTK_IS_TOGGLE_BUTTON(object) ? GTK_TOGGLE_BUTTON(object) : nullptr;
}

bool toggle_state(GObject* object) {
    GtkToggleButton* button = toggle(object);
    return button != nullptr && gtk_toggle_button_get_active(button);
}

void set_toggle(GObject* object, std::optional<bool> value) {
    if (GtkToggleButton* button = toggle(object); button != nullptr && value)
        gtk_toggle_button_set_active(button, *value);
}

// An object of the main document or of the preferences dialog.
GObject* any_object(GuiState* gui, const char* id) {
    GObject* object = main_object(gui, id);
    return object != nullptr ? object : settings_object(gui, id);
}

// Chooses the radio menu item or the radio button of a mode, as a click would.
void choose_widget(GObject* object) {
    if (GTK_IS_MENU_ITEM(object))
        gtk_menu_item_activate(GTK_MENU_ITEM(object));
    else
        set_toggle(object, true);
}

struct PrefsKey;
using PrefsHandler = void (*)(GKeyFile* prefs, const PrefsKey& key, GuiState* gui);

// A widget that chooses one value of a mode.
struct ModeWidget {
    int value;
    const char* widget;
};

// One key of group "GUI": how it is saved and loaded, and what the generic handlers need.
struct PrefsKey {
    const char* name;
    PrefsHandler save;
    PrefsHandler load;
    const char* widget = nullptr;      // save_toggle, load_toggle: the toggle
    int GuiState::*mode = nullptr;     // save_mode, load_mode: the mode's field
    const ModeWidget* modes = nullptr; // load_mode: its widgets, ended by a null widget
};

std::vector<std::string> model_rows(GtkTreeModel* model) {
    std::vector<std::string> rows;
    GtkTreeIter iter;
    for (bool more = model && gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        rows.push_back(text ? text : "");
    }
    return rows;
}

std::vector<std::string> combo_rows(GtkWidget* combo) {
    return model_rows(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
}

// The remembered hosts: the netplay section's combo shows them once the section is built.
GtkListStore* hosts_store(GuiState* gui) {
    GObject* store = main_object(gui, "liststore30");
    return GTK_IS_LIST_STORE(store) ? GTK_LIST_STORE(store) : nullptr;
}

// Prepending from the last to the first recreates the rows in the saved order.
void prepend_rows(GtkWidget* combo, const std::vector<std::string>& rows) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    if (!GTK_IS_LIST_STORE(model))
        return;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        prepend_combo_row(GTK_COMBO_BOX(combo), row->c_str());
}

GtkListStore* systems_store(GuiState* gui) {
    GObject* store = main_object(gui, "liststore3");
    return GTK_IS_LIST_STORE(store) ? GTK_LIST_STORE(store) : nullptr;
}

GtkListStore* shown_systems_store(GuiState* gui) {
    GObject* view = settings_object(gui, "se_treeview");
    if (!GTK_IS_TREE_VIEW(view))
        return nullptr;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    return GTK_IS_LIST_STORE(model) ? GTK_LIST_STORE(model) : nullptr;
}

void save_folders(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    std::vector<std::string> folders = combo_rows(gui->folder_combo);
    for (std::string& folder : folders)
        folder = folder_to_prefs(folder);
    put_prefs_string_list(prefs, key.name, folders);
}

void save_hosts(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    GtkListStore* hosts = hosts_store(gui);
    put_prefs_string_list(prefs, key.name,
                          hosts != nullptr ? model_rows(GTK_TREE_MODEL(hosts))
                                           : std::vector<std::string>());
}

void save_systems_showed(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    std::vector<bool> shown;
    if (GtkListStore* store = systems_store(gui)) {
        GtkTreeModel* model = GTK_TREE_MODEL(store);
        GtkTreeIter iter;
        for (bool more = gtk_tree_model_get_iter_first(model, &iter);
             more && shown.size() < kPrefsSystemCount;
             more = gtk_tree_model_iter_next(model, &iter)) {
            gboolean value = FALSE;
            gtk_tree_model_get(model, &iter, 3, &value, -1);
            shown.push_back(value != FALSE);
        }
    }
    put_prefs_bool_list(prefs, key.name, shown);
}

void save_emu_options(GKeyFile* prefs, GuiState* gui) {
    put_emu_options(prefs, gui->changed_options, gui->option_values);
}

// Keeps the most recent rows of a long list, and says so once.
void log_dropped_rows(GuiState* gui, const char* what, size_t count) {
    if (count <= kPrefsRememberedMax)
        return;
    g_autofree gchar* line =
        g_strdup_printf("Запомненных %s слишком много: оставлены последние %zu из %zu.\n", what,
                        kPrefsRememberedMax, count);
    print_log(line, kFrontendLog, gui);
}

void load_folders(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    size_t count = 0;
    std::optional<std::vector<std::string>> folders =
        read_prefs_string_list(prefs, key.name, kPrefsRememberedMax, &count);
    if (folders)
        log_dropped_rows(gui, "папок", count);
    if (folders && !folders->empty()) {
        for (std::string& folder : *folders)
            folder = folder_from_prefs(folder);
        prepend_rows(gui->folder_combo, *folders);
    }
}

void load_hosts(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    size_t count = 0;
    std::optional<std::vector<std::string>> hosts =
        read_prefs_string_list(prefs, key.name, kPrefsRememberedMax, &count);
    if (!hosts)
        return;
    log_dropped_rows(gui, "хостов", count);
    // Only an edited file holds a host that is not UTF-8; the entry could not show it.
    hosts->erase(std::remove_if(hosts->begin(), hosts->end(),
                                [](const std::string& host) {
                                    return !g_utf8_validate(host.c_str(), -1, nullptr);
                                }),
                 hosts->end());
    if (GtkListStore* store = hosts_store(gui))
        for (auto host = hosts->rbegin(); host != hosts->rend(); ++host)
            gtk_list_store_insert_with_values(store, nullptr, 0, 0, host->c_str(), -1);
}

void load_systems_showed(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    std::optional<std::vector<bool>> shown = read_prefs_bool_list(prefs, key.name);
    GtkListStore* systems = systems_store(gui);
    GtkListStore* choices = shown_systems_store(gui);
    if (!shown || systems == nullptr || choices == nullptr)
        return;
    // A shorter list leaves the remaining systems as they are; extra values are ignored.
    GtkTreeIter system, choice;
    bool more = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(systems), &system) &&
                gtk_tree_model_get_iter_first(GTK_TREE_MODEL(choices), &choice);
    for (size_t i = 0; more && i < shown->size() && i < kPrefsSystemCount; ++i) {
        gboolean value = (*shown)[i] ? TRUE : FALSE;
        gtk_list_store_set(systems, &system, 3, value, -1);
        gtk_list_store_set(choices, &choice, 1, value, -1);
        more = gtk_tree_model_iter_next(GTK_TREE_MODEL(systems), &system) &&
               gtk_tree_model_iter_next(GTK_TREE_MODEL(choices), &choice);
    }
}

// A key of group "GUI" whose value is a toggle's state.
void save_toggle(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    GObject* object = any_object(gui, key.widget);
    g_key_file_set_boolean(prefs, kPrefsGuiGroup, key.name,
                           object != nullptr ? toggle_state(object)
                                             : own_toggle_on(gui, key.widget));
}

void load_toggle(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    const std::optional<bool> value = read_prefs_bool(prefs, key.name);
    if (GObject* object = any_object(gui, key.widget))
        set_toggle(object, value);
    else if (value)
        gui->kept_toggles[key.widget] = *value;
}

// A key whose value is a mode of GuiState, chosen through the widget of that mode.
void save_mode(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    g_key_file_set_integer(prefs, kPrefsGuiGroup, key.name, gui->*key.mode);
}

void load_mode(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    int saved = read_prefs_int(prefs, key.name);
    // The mode in effect needs no widget chosen; a value that names no mode changes nothing.
    if (saved == gui->*key.mode)
        return;
    for (const ModeWidget* mode = key.modes; mode->widget != nullptr; ++mode)
        if (mode->value == saved)
            choose_widget(any_object(gui, mode->widget));
}

void save_bin(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    g_key_file_set_string(prefs, kPrefsGuiGroup, key.name,
                          folder_to_prefs(gui->bin_path ? gui->bin_path : "").c_str());
}

void load_bin(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    std::optional<std::string> bin = read_prefs_string(prefs, key.name);
    replace_string(gui->bin_path, bin ? g_strdup(folder_from_prefs(*bin).c_str()) : nullptr);
}

void save_last_folder(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    g_key_file_set_integer(prefs, kPrefsGuiGroup, key.name,
                           gtk_combo_box_get_active(GTK_COMBO_BOX(gui->folder_combo)));
}

// The DAT folder, when it is not the default one.
void save_dat_folder(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    g_autofree gchar* fallback = default_dat_folder();
    if (gui->dat_folder != nullptr && strcmp(gui->dat_folder, fallback) != 0)
        g_key_file_set_string(prefs, kPrefsGuiGroup, key.name,
                              folder_to_prefs(gui->dat_folder).c_str());
}

void load_dat_folder(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    std::optional<std::string> folder = read_prefs_string(prefs, key.name);
    if (folder && !folder->empty())
        set_dat_folder(gui, folder_from_prefs(*folder).c_str());
}

void load_last_folder(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    GtkComboBox* combo = GTK_COMBO_BOX(gui->folder_combo);
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    int rows = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
    // Making the row active runs fill_list, which lists the restored folder.
    gtk_combo_box_set_active(combo, restorable_index(read_prefs_int(prefs, key.name), rows));
}

// "Width" and "Height", kept while "RememberSize" is on.
const char kHeightKey[] = "Height";

void save_size(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    if (!toggle_state(settings_object(gui, "remembersize")))
        return;
    gint width = 0, height = 0;
    // Before it is shown the window's size is the one it will ask for: asking GTK for it would
    // lay the whole window out an extra time at every start.
    GtkWindow* window = GTK_WINDOW(gui->main_window);
    if (!gtk_widget_get_realized(gui->main_window))
        gtk_window_get_default_size(window, &width, &height);
    if (width <= 0 || height <= 0)
        gtk_window_get_size(window, &width, &height);
    if (width != 0 && height != 0) {
        g_key_file_set_integer(prefs, kPrefsGuiGroup, key.name, width);
        g_key_file_set_integer(prefs, kPrefsGuiGroup, kHeightKey, height);
    }
}

void load_size(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    if (!read_prefs_bool(prefs, "RememberSize").value_or(false))
        return;
    GdkScreen* screen = gtk_window_get_screen(GTK_WINDOW(gui->main_window));
    int width = restorable_size(read_prefs_int(prefs, key.name), gdk_screen_get_width(screen));
    int height = restorable_size(read_prefs_int(prefs, kHeightKey), gdk_screen_get_height(screen));
    if (width != 0 && height != 0)
        gtk_window_resize(GTK_WINDOW(gui->main_window), width, height);
}

void save_reverse_sort(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    if (gui->game_column != nullptr &&
        gtk_tree_view_column_get_sort_order(gui->game_column) == GTK_SORT_DESCENDING)
        g_key_file_set_boolean(prefs, kPrefsGuiGroup, key.name, TRUE);
}

void load_reverse_sort(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    if (read_prefs_bool(prefs, key.name).value_or(false) && gui->game_column != nullptr)
        gtk_tree_view_column_clicked(gui->game_column);
}

void save_pane(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    const int position = played_pane_position(gui);
    if (position > 0)
        g_key_file_set_integer(prefs, kPrefsGuiGroup, key.name, position);
}

void load_pane(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    const int position = read_prefs_int(prefs, key.name);
    if (position > 0)
        played_set_pane_position(gui, position);
}

void save_covers(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    const std::string& folder = played_covers_folder(gui);
    if (!folder.empty())
        g_key_file_set_string(prefs, kPrefsGuiGroup, key.name, folder_to_prefs(folder).c_str());
}

void load_covers(GKeyFile* prefs, const PrefsKey& key, GuiState* gui) {
    std::optional<std::string> folder = read_prefs_string(prefs, key.name);
    if (folder && !folder->empty())
        played_set_covers_folder(gui, folder_from_prefs(*folder).c_str());
}

const ModeWidget kFilterWidgets[] = {{kFilterAll, "radiomenuall"},
                                     {kFilterZip, "radiomenuzip"},
                                     {kFilterRom, "radiomenucue"},
                                     {0, nullptr}};
const ModeWidget kViewWidgets[] = {
    {kViewFolder, "normalmenu"}, {kViewRecursive, "recursivemenu"}, {0, nullptr}};
const ModeWidget kShowWidgets[] = {{kShowFolder, "showfoldermenu"},
                                   {kShowRecent, "showrecentmenu"},
                                   {kShowFavourites, "showfavouritesmenu"},
                                   {0, nullptr}};
const ModeWidget kLaunchWidgets[] = {{kLaunchKeepWindow, "rbnothing"},
                                     {kLaunchIconify, "rbminimize"},
                                     {kLaunchHide, "rbhide"},
                                     {0, nullptr}};

// The keys of group "GUI", in the order the file writes them and a load restores them.
const PrefsKey kGuiKeys[] = {
    {"Bin", save_bin, load_bin},
    {"Dat Folder", save_dat_folder, load_dat_folder},
    {"Folders", save_folders, load_folders},
    {"Last Folder", save_last_folder, load_last_folder},
    {"Hosts", save_hosts, load_hosts},
    {"Tooltips", save_toggle, load_toggle, "showtooltips"},
    {"Connect", save_toggle, load_toggle, "connect"},
    {"RememberSize", save_toggle, load_toggle, "remembersize"},
    {"Width", save_size, load_size},
    {"Filter", save_mode, load_mode, nullptr, &GuiState::filter_mode, kFilterWidgets},
    {"View Mode", save_mode, load_mode, nullptr, &GuiState::view_mode, kViewWidgets},
    {"ActionLaunch", save_mode, load_mode, nullptr, &GuiState::launch_action, kLaunchWidgets},
    {"Reverse Sort", save_reverse_sort, load_reverse_sort},
    {"Show Systems", save_systems_showed, load_systems_showed},
    {"List Shows", save_mode, load_mode, nullptr, &GuiState::list_shows, kShowWidgets},
    {"Details Pane", save_pane, load_pane},
    {"Covers", save_covers, load_covers},
    {"GamepadList", save_toggle, load_toggle, "gamepadlist"},
};

} // namespace

gchar* prefs_file_text(GuiState* gui, gsize* length) {
    *length = 0;
    if (gui->main_builder == nullptr || gui->settings_builder == nullptr)
        return nullptr;
    KeyFilePtr file = new_prefs_key_file();
    GKeyFile* prefs = file.get();

    for (const PrefsKey& key : kGuiKeys)
        key.save(prefs, key, gui);
    save_emu_options(prefs, gui);
    return g_key_file_to_data(prefs, length, nullptr);
}

bool write_prefs_text(const char* text, gsize length, GError** error) {
    g_autofree gchar* path = prefs_file_path();
    // Copies a kill left behind in the middle of an earlier write.
    remove_stale_temporaries(path);
    return write_file_atomically(path, text, length, kPrefsFileMode, error);
}

bool save_prefs(GuiState* gui, GError** error) {
    gsize length = 0;
    g_autofree gchar* text = prefs_file_text(gui, &length);
    if (text == nullptr)
        return true; // nothing to save before the documents are loaded
    return write_prefs_text(text, length, error);
}

KeyFilePtr load_prefs(GuiState* gui) {
    g_autofree gchar* path = prefs_file_path();
    KeyFilePtr file = read_prefs_key_file(path);
    if (!file)
        return nullptr;
    GKeyFile* prefs = file.get();

    for (const PrefsKey& key : kGuiKeys)
        key.load(prefs, key, gui);
    return file;
}

namespace {

// Saved options the installed emulator lacks would make every launch fail: they go, each with a
// line in the log. An old name the emulator only knows as an alias takes the new name.
void drop_unknown_emu_options(GKeyFile* prefs, GuiState* gui) {
    gsize count = 0;
    g_auto(GStrv) keys = g_key_file_get_keys(prefs, kPrefsEmulatorGroup, &count, nullptr);
    if (!keys)
        return;
    for (gsize i = 0; i < count; ++i) {
        const char* name = keys[i];
        if (*name == '\0')
            continue; // never merged anyway
        g_autofree gchar* kept = restorable_option_name(gui->emulator_options, name);
        // A driver this platform or version does not have leaves the game silent or is refused;
        // its combo could not show it either.
        const char* const* offered = offered_values(name, gui->emulator_series);
        g_autofree gchar* raw =
            offered != nullptr ? g_key_file_get_value(prefs, kPrefsEmulatorGroup, name, nullptr)
                               : nullptr;
        std::optional<std::string> value = unescape_prefs_value(raw);
        const char* saved = value ? value->c_str() : nullptr;
        if (offered != nullptr && !is_offered(offered, saved)) {
            g_key_file_remove_key(prefs, kPrefsEmulatorGroup, name, nullptr);
            g_autofree gchar* line =
                g_strdup_printf("Сохранённое значение «%s» настройки %s пропущено: эта "
                                "версия Mednafen или эта система его не поддерживает.\n",
                                saved != nullptr ? saved : "", name);
            g_autofree gchar* shown = g_utf8_make_valid(line, -1);
            print_log(shown, kFrontendLog, gui);
        } else if (kept == nullptr) {
            g_key_file_remove_key(prefs, kPrefsEmulatorGroup, name, nullptr);
            g_autofree gchar* shown = g_utf8_make_valid(name, -1);
            g_autofree gchar* line =
                g_strconcat("Сохранённая настройка ", shown,
                            " пропущена: эта версия Mednafen её не знает.\n", nullptr);
            print_log(line, kFrontendLog, gui);
        } else if (strcmp(kept, name) != 0) {
            // A value saved under the new name wins over one saved under the old.
            // Moved as written: values carry escapes of their own that the key file's string
            // reader does not know.
            if (!g_key_file_has_key(prefs, kPrefsEmulatorGroup, kept, nullptr)) {
                g_autofree gchar* value =
                    g_key_file_get_value(prefs, kPrefsEmulatorGroup, name, nullptr);
                if (value != nullptr)
                    g_key_file_set_value(prefs, kPrefsEmulatorGroup, kept, value);
            }
            g_key_file_remove_key(prefs, kPrefsEmulatorGroup, name, nullptr);
        }
    }
}

} // namespace

void load_emu_options(GKeyFile* prefs, GuiState* gui) {
    if (prefs == nullptr)
        return;
    drop_unknown_emu_options(prefs, gui);
    merge_emu_options(prefs, gui->option_values, gui->changed_options, gui->option_origins);
}

void restore_kept_toggles(GuiState* gui) {
    for (auto kept = gui->kept_toggles.begin(); kept != gui->kept_toggles.end();) {
        if (GObject* object = any_object(gui, kept->first.c_str())) {
            set_toggle(object, kept->second);
            kept = gui->kept_toggles.erase(kept);
        } else {
            ++kept;
        }
    }
}
