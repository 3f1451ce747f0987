#include "library/identify_view.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/game_model.h"
#include "library/identifier.h"
#include "library/search_text.h"
#include "platform/user_folders.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

struct Identity {
    GameMatch match;
    CharPtr folded; // the game name as the search compares it
};

// What the list's games were found to be, for the current fill of the list.
struct Identification {
    std::unique_ptr<Identifier> worker;
    std::unordered_map<std::string, Identity> known;
    size_t listed = 0;
    size_t identified = 0;
    bool has_dats = false; // the DAT folder holds DAT files
    guint visible_source = 0;
    std::string lookup;
};

namespace {

constexpr guint kStatusContext = 1;
constexpr int kPathColumn = 1;
// Scrolling asks for the rows shown once it pauses this long.
constexpr guint kVisibleDelayMs = 150;

void deliver_results(void* data);

Identification* identification(GuiState* gui) {
    if (gui->identification == nullptr) {
        gui->identification = new Identification;
        g_autofree gchar* cache = identify_cache_path();
        gui->identification->worker = std::make_unique<Identifier>(
            cache, g_main_context_default(), deliver_results, gui);
    }
    return gui->identification;
}

void show_status(GtkWidget* bar, const char* text) {
    gtk_statusbar_pop(GTK_STATUSBAR(bar), kStatusContext);
    gtk_statusbar_push(GTK_STATUSBAR(bar), kStatusContext, text);
}

GtkTreeModel* list_model(GuiState* gui) {
    return gui->game_view != nullptr ? gtk_tree_view_get_model(GTK_TREE_VIEW(gui->game_view))
                                     : nullptr;
}

void deliver_results(void* data) {
    GuiState* gui = static_cast<GuiState*>(data);
    Identification* id = gui->identification;
    if (id == nullptr)
        return;
    bool selected = false;
    for (IdentifyResult& result : id->worker->take_results()) {
        Identity& identity = id->known[result.path];
        bool was = identity.match.status == MatchStatus::identified;
        bool is = result.match.status == MatchStatus::identified;
        identity.folded.reset(is ? search_fold(result.match.game.c_str()) : nullptr);
        identity.match = std::move(result.match);
        if (is && !was)
            ++id->identified;
        else if (was && !is)
            --id->identified;
        if (gui->rom_path != nullptr && result.path == gui->rom_path)
            selected = true;
    }
    if (gui->game_view != nullptr)
        gtk_widget_queue_draw(gui->game_view);
    if (selected)
        show_selected_game(gui);
    show_game_count(gui);
}

void show_name(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
               gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    g_autofree gchar* path = nullptr;
    gtk_tree_model_get(model, iter, kPathColumn, &path, -1);
    const GameMatch* match = path != nullptr ? game_identity(gui, path) : nullptr;
    // Only a proven match is named: a mismatch says so in the status bar alone.
    const char* name =
        match != nullptr && match->status == MatchStatus::identified ? match->game.c_str() : "";
    g_object_set(cell, "text", name, nullptr);
}

gboolean visible_rows_first(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    gui->identification->visible_source = 0;
    identify_visible_first(gui);
    return G_SOURCE_REMOVE;
}

void list_scrolled(GtkAdjustment*, GuiState* gui) {
    Identification* id = gui->identification;
    if (id == nullptr || !id->has_dats || !id->worker->busy())
        return;
    if (id->visible_source != 0)
        g_source_remove(id->visible_source);
    id->visible_source = g_timeout_add(kVisibleDelayMs, visible_rows_first, gui);
}

} // namespace

const char* dat_folder(GuiState* gui) {
    if (gui->dat_folder == nullptr)
        gui->dat_folder = default_dat_folder();
    return gui->dat_folder;
}

void set_dat_folder(GuiState* gui, const char* folder) {
    replace_string(gui->dat_folder, folder != nullptr ? g_strdup(folder) : nullptr);
}

void show_dat_folder_choice(GuiState* gui) {
    GObject* chooser = gui->settings_builder != nullptr
                           ? gtk_builder_get_object(gui->settings_builder, "datfolder")
                           : nullptr;
    if (!GTK_IS_FILE_CHOOSER(chooser))
        return;
    const char* folder = dat_folder(gui);
    g_autofree gchar* fallback = default_dat_folder();
    // The default folder is the front-end's own: made when the user is shown it, so that the
    // chooser can show it and there is a place to put the files.
    if (strcmp(folder, fallback) == 0)
        g_mkdir_with_parents(folder, 0700);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder);
}

void on_datfolder_file_set(GtkFileChooserButton* chooser, GuiState* gui) {
    g_autofree gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (folder == nullptr)
        folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    if (folder == nullptr || (gui->dat_folder != nullptr && strcmp(folder, gui->dat_folder) == 0))
        return;
    replace_string(gui->dat_folder, g_strdup(folder));
    // Other databases: the listed games are matched again (kept checksums are not read again).
    identify_listed_games(gui);
}

void setup_identification(GuiState* gui) {
    GtkTreeView* view = GTK_TREE_VIEW(gui->game_view);
    GObject* column = gtk_builder_get_object(gui->main_builder, "treeviewcolumn_title");
    GObject* cell = gtk_builder_get_object(gui->main_builder, "cellrenderertext_title");
    if (GTK_IS_TREE_VIEW_COLUMN(column) && GTK_IS_CELL_RENDERER(cell))
        gtk_tree_view_column_set_cell_data_func(GTK_TREE_VIEW_COLUMN(column),
                                                GTK_CELL_RENDERER(cell), show_name, gui, nullptr);
    GtkAdjustment* scroll =
        gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(gui->game_scroll));
    g_signal_connect(scroll, "value-changed", G_CALLBACK(list_scrolled), gui);
    (void)view;
}

void identify_listed_games(GuiState* gui) {
    Identification* id = identification(gui);
    id->known.clear();
    id->identified = 0;
    std::vector<std::string> paths;
    if (gui->game_store != nullptr) {
        // All the rows, not only those the view was told of yet, in the order shown: the first
        // rows are those on the screen.
        const std::vector<GameRow>& rows = game_model_rows(gui->game_store);
        paths.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const GameRow& row =
                rows[game_model_reversed(gui->game_store) ? rows.size() - 1 - i : i];
            if (row.entry[row.name_length] == G_DIR_SEPARATOR)
                paths.emplace_back(row.entry + row.name_length + 1);
        }
    }
    id->listed = paths.size();
    const char* folder = dat_folder(gui);
    id->has_dats = !dat_folder_files(folder).empty();
    // Without a DAT file nothing can be identified: nothing is read.
    if (!id->has_dats)
        paths.clear();
    id->worker->request(folder, std::move(paths));
    show_game_count(gui);
    show_selected_game(gui);
    if (gui->game_view != nullptr)
        gtk_widget_queue_draw(gui->game_view);
}

void identify_more(GuiState* gui, const char* path) {
    Identification* id = gui->identification;
    if (id == nullptr || !id->has_dats)
        return;
    id->worker->add({path});
}

void identify_visible_first(GuiState* gui) {
    Identification* id = gui->identification;
    GtkTreePath* start = nullptr;
    GtkTreePath* end = nullptr;
    GtkTreeModel* model = list_model(gui);
    if (id == nullptr || model == nullptr ||
        !gtk_tree_view_get_visible_range(GTK_TREE_VIEW(gui->game_view), &start, &end))
        return;
    std::vector<std::string> paths;
    GtkTreeIter iter;
    bool more = gtk_tree_model_get_iter(model, &iter, start);
    for (int row = gtk_tree_path_get_indices(start)[0], last = gtk_tree_path_get_indices(end)[0];
         more && row <= last; ++row, more = gtk_tree_model_iter_next(model, &iter)) {
        gchar* path = nullptr;
        gtk_tree_model_get(model, &iter, kPathColumn, &path, -1);
        if (path != nullptr && id->known.find(path) == id->known.end())
            paths.emplace_back(path);
        g_free(path);
    }
    gtk_tree_path_free(start);
    gtk_tree_path_free(end);
    if (!paths.empty())
        id->worker->add(std::move(paths));
}

void release_identification(GuiState* gui) {
    Identification* id = gui->identification;
    if (id == nullptr)
        return;
    if (id->visible_source != 0)
        g_source_remove(id->visible_source);
    delete id;
    gui->identification = nullptr;
    replace_string(gui->dat_folder, nullptr);
}

const GameMatch* game_identity(GuiState* gui, const char* path) {
    Identification* id = gui->identification;
    if (id == nullptr || path == nullptr)
        return nullptr;
    auto it = id->known.find(path);
    return it != id->known.end() ? &it->second.match : nullptr;
}

bool any_game_identified(GuiState* gui) {
    return gui->identification != nullptr && gui->identification->identified > 0;
}

const char* game_identity_folded(GuiState* gui, const char* path) {
    Identification* id = gui->identification;
    if (id == nullptr || path == nullptr)
        return "";
    // The search asks of every row: one key, reused, spares an allocation each time.
    id->lookup.assign(path);
    auto it = id->known.find(id->lookup);
    return it != id->known.end() && it->second.folded ? it->second.folded.get() : "";
}

std::string identified_module(GuiState* gui, const char* path) {
    const GameMatch* match = game_identity(gui, path);
    if (match == nullptr || match->status != MatchStatus::identified)
        return "";
    auto enabled = [gui](const char* key) {
        const char* value =
            static_cast<const char*>(g_hash_table_lookup(gui->option_values, key));
        return value == nullptr || strcmp(value, "0") != 0;
    };
    return system_module(match->system, enabled("pce.enable"), enabled("snes.enable"));
}

void show_selected_game(GuiState* gui) {
    if (gui->game_statusbar == nullptr || gui->rom_path == nullptr)
        return;
    // File names come from the disk and need not be UTF-8; the status bar only takes UTF-8.
    g_autofree gchar* shown = g_utf8_make_valid(gui->rom_name != nullptr ? gui->rom_name : "", -1);
    std::string text = std::string(" Выбранная игра: ") + shown;
    Identification* id = gui->identification;
    if (id != nullptr && id->has_dats) {
        if (const GameMatch* match = game_identity(gui, gui->rom_path))
            text += " — " + match_status_text(*match);
    }
    show_status(gui->game_statusbar, text.c_str());
}

void show_game_count(GuiState* gui) {
    if (gui->count_statusbar == nullptr)
        return;
    int rows = gui->game_store != nullptr ? game_model_listed(gui->game_store) : 0;
    g_autofree gchar* text = nullptr;
    Identification* id = gui->identification;
    if (id != nullptr && id->has_dats && id->listed > 0)
        text = g_strdup_printf(" Игр в списке: %i   Опознано: %zu из %zu", rows, id->identified,
                               id->listed);
    else
        text = g_strdup_printf(" Игр в списке: %i", rows);
    show_status(gui->count_statusbar, text);
}
