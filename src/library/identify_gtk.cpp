#include "library/identify_view.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/game_model.h"
#include "library/identifier.h"
#include "library/library.h"
#include "library/search_text.h"
#include "library/watch_view.h"
#include "platform/user_folders.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

struct Identity {
    GameMatch match;
    std::string folded; // the game name as the search compares it; empty unless identified
};

// What the list's games were found to be, for the current fill of the list.
struct Identification {
    std::unique_ptr<Identifier> worker;
    std::unordered_map<std::string, Identity> known;
    // The identity of each row of the model's array, by its index; nullptr while not known.
    std::vector<const Identity*> by_row;
    size_t listed = 0;
    size_t identified = 0;
    bool has_dats = false; // the DAT folder holds DAT files
    guint visible_source = 0;
    guint start_source = 0; // the identification of a new list, once the list is shown
    // Results taken from the worker and not applied yet: they are applied in slices.
    std::deque<std::vector<IdentifyResult>> incoming;
    size_t next_incoming = 0; // in the first batch
    guint deliver_source = 0;
    // The request of a long list, its paths gathered in slices before the worker is asked.
    std::vector<IdentifyItem> asking;
    size_t next_asked = 0;
    bool asking_reversed = false;
    guint ask_source = 0;
    // What was known of earlier lists, given back in slices.
    std::vector<std::unique_ptr<std::unordered_map<std::string, Identity>>> dropped;
    std::vector<std::vector<IdentifyResult>> dropped_results;
    size_t next_dropped_result = 0; // in the last of them
    std::vector<std::vector<IdentifyItem>> dropped_items;
    guint drop_source = 0;
};

namespace {

constexpr guint kStatusContext = 1;
// Scrolling asks for the rows shown once it pauses this long.
constexpr guint kVisibleDelayMs = 150;

void deliver_results(void* data);

const char* row_path(const GameRow& row) {
    return row.entry + row.name_length + 1;
}

// The identity of the row at a shown iterator of the game model.
const Identity* row_identity(GuiState* gui, GtkTreeIter* iter) {
    Identification* id = gui->identification.get();
    if (id == nullptr || gui->game_store == nullptr)
        return nullptr;
    const GameRow* row = game_model_row_at(gui->game_store, iter);
    if (row == nullptr)
        return nullptr;
    size_t index = size_t(row - game_model_rows(gui->game_store).data());
    return index < id->by_row.size() ? id->by_row[index] : nullptr;
}

Identification* identification(GuiState* gui) {
    if (!gui->identification) {
        gui->identification.reset(new Identification);
        g_autofree gchar* cache = identify_cache_path();
        gui->identification->worker =
            std::make_unique<Identifier>(cache, g_main_context_default(), deliver_results, gui);
    }
    return gui->identification.get();
}

void show_status(GtkWidget* bar, const char* text) {
    gtk_statusbar_pop(GTK_STATUSBAR(bar), kStatusContext);
    gtk_statusbar_push(GTK_STATUSBAR(bar), kStatusContext, text);
}

GtkTreeModel* list_model(GuiState* gui) {
    return gui->game_view != nullptr ? gtk_tree_view_get_model(GTK_TREE_VIEW(gui->game_view))
                                     : nullptr;
}

// Work on what was identified goes in slices of the main loop this long: the worker matches a
// million empty files faster than their results are applied, and the identities of a million
// files take half a second to give back.
constexpr gint64 kSliceMicroseconds = 8000;

// The results not applied yet are applied in a later turn of the main loop.
void deliver_later(GuiState* gui) {
    gui->identification->deliver_source = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            GuiState* gui = static_cast<GuiState*>(data);
            gui->identification->deliver_source = 0;
            deliver_results(gui);
            return G_SOURCE_REMOVE;
        },
        gui, nullptr);
}

void deliver_results(void* data) {
    GuiState* gui = static_cast<GuiState*>(data);
    Identification* id = gui->identification.get();
    if (id == nullptr)
        return;
    if (id->deliver_source != 0)
        g_source_remove(id->deliver_source);
    id->deliver_source = 0;
    for (std::vector<IdentifyResult>& batch : id->worker->take_result_batches())
        id->incoming.push_back(std::move(batch));
    // The view's slices come first, then one slice of any other work a turn.
    if (!id->incoming.empty() && !take_slice_turn(gui, SliceWork::deliver)) {
        deliver_later(gui);
        return;
    }
    gint64 deadline = g_get_monotonic_time() + kSliceMicroseconds;
    bool selected = false;
    const std::vector<GameRow>* rows =
        gui->game_store != nullptr ? &game_model_rows(gui->game_store) : nullptr;
    // The clock is read once every few dozen results.
    constexpr size_t kResultsBetweenClockReads = 64;
    for (size_t applied = 1; !id->incoming.empty(); ++applied) {
        if (id->next_incoming >= id->incoming.front().size()) {
            id->worker->give_back(std::move(id->incoming.front()));
            id->incoming.pop_front();
            id->next_incoming = 0;
            continue;
        }
        if (applied % kResultsBetweenClockReads == 0 && g_get_monotonic_time() >= deadline)
            break;
        IdentifyResult& result = id->incoming.front()[id->next_incoming++];
        if (gui->rom_path != nullptr && result.path == gui->rom_path)
            selected = true;
        // The tag is the row's index, as long as the row is still the one asked about.
        bool same_row = rows != nullptr && result.tag < rows->size() &&
                        result.tag < id->by_row.size() &&
                        strcmp(row_path((*rows)[result.tag]), result.path.c_str()) == 0;
        // A new entry takes the result's path as it is.
        Identity& identity = id->known.try_emplace(std::move(result.path)).first->second;
        if (same_row)
            id->by_row[result.tag] = &identity;
        bool was = identity.match.status == MatchStatus::identified;
        bool is = result.match.status == MatchStatus::identified;
        if (is) {
            g_autofree gchar* folded = search_fold(result.match.game.c_str());
            identity.folded = folded;
        } else {
            identity.folded.clear();
        }
        // A copy of this thread's own: the worker frees its texts (see give_back).
        identity.match = result.match;
        if (is && !was)
            ++id->identified;
        else if (was && !is)
            --id->identified;
        // Given back here, within the slice, rather than a million at once with the batch.
        std::string().swap(result.path);
    }
    if (!id->incoming.empty())
        deliver_later(gui);
    if (gui->game_view != nullptr)
        gtk_widget_queue_draw(gui->game_view);
    // What depends on the selected game (its status text, the override notes judged by its
    // system's module) is told again, as a new selection would tell it.
    if (selected && gui->game_view != nullptr)
        g_signal_emit_by_name(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->game_view)),
                              "changed");
    show_game_count(gui);
}

void show_name(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel*, GtkTreeIter* iter,
               gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    const Identity* identity = row_identity(gui, iter);
    const GameMatch* match = identity != nullptr ? &identity->match : nullptr;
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
    Identification* id = gui->identification.get();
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
    // Built the first time the preferences are shown.
    GObject* chooser = ui_object(gui, gui->settings_builder, "datfolder");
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

namespace {

gboolean start_later(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    gui->identification->start_source = 0;
    identify_listed_games(gui);
    return G_SOURCE_REMOVE;
}

// One entry less: a list's last, a table's first.
template <typename T> void drop_one(std::vector<T>& list) {
    list.pop_back();
}
template <typename K, typename V> void drop_one(std::unordered_map<K, V>& table) {
    table.erase(table.begin());
}

// Frees entries of the lists in `dropped` (each reached through `entries`) until the deadline;
// true once every list is gone.
template <typename List, typename Entries>
bool drop_until(std::vector<List>& dropped, Entries entries, gint64 deadline) {
    constexpr int kEntriesBetweenClockReads = 64;
    while (!dropped.empty()) {
        auto& list = entries(dropped.back());
        for (int n = 0; n < kEntriesBetweenClockReads && !list.empty(); ++n)
            drop_one(list);
        if (list.empty())
            dropped.pop_back();
        if (g_get_monotonic_time() >= deadline)
            return dropped.empty();
    }
    return true;
}

// Results never applied: their paths are this thread's and freed here; the rest of each batch
// goes back to the worker, which made it. True once every batch is gone.
bool drop_results_until(Identification* id, gint64 deadline) {
    constexpr size_t kResultsBetweenClockReads = 64;
    while (!id->dropped_results.empty()) {
        std::vector<IdentifyResult>& batch = id->dropped_results.back();
        size_t end = std::min(batch.size(), id->next_dropped_result + kResultsBetweenClockReads);
        for (; id->next_dropped_result < end; ++id->next_dropped_result)
            std::string().swap(batch[id->next_dropped_result].path);
        if (id->next_dropped_result >= batch.size()) {
            id->worker->give_back(std::move(batch));
            id->dropped_results.pop_back();
            id->next_dropped_result = 0;
        }
        if (g_get_monotonic_time() >= deadline)
            return id->dropped_results.empty();
    }
    return true;
}

gboolean drop_slice(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    Identification* id = gui->identification.get();
    // The view's slices come first: one turn of the main loop runs one slice.
    if (!take_slice_turn(gui, SliceWork::drop))
        return G_SOURCE_CONTINUE;
    const gint64 deadline = g_get_monotonic_time() + kSliceMicroseconds;
    auto itself = [](auto& list) -> auto& {
        return list;
    };
    if (!drop_until(id->dropped_items, itself, deadline) || !drop_results_until(id, deadline) ||
        !drop_until(
            id->dropped, [](auto& known) -> auto& { return *known; }, deadline))
        return G_SOURCE_CONTINUE;
    id->drop_source = 0;
    return G_SOURCE_REMOVE;
}

// Lists up to this long are asked about at once; the paths of a longer one are gathered in
// slices (a million take a few hundred milliseconds).
constexpr size_t kRowsAskedAtOnce = 20000;

// Adds the paths of the rows from `next` on, in the order shown, to `paths`, until the deadline;
// true once every row is in.
bool gather_paths(GuiState* gui, std::vector<IdentifyItem>& paths, size_t& next, bool reversed,
                  gint64 deadline) {
    const std::vector<GameRow>& rows = game_model_rows(gui->game_store);
    constexpr size_t kRowsBetweenClockReads = 256;
    while (next < rows.size()) {
        size_t end = std::min(rows.size(), next + kRowsBetweenClockReads);
        for (; next < end; ++next) {
            size_t index = reversed ? rows.size() - 1 - next : next;
            const GameRow& row = rows[index];
            if (row.entry[row.name_length] == G_DIR_SEPARATOR)
                paths.emplace_back(row_path(row), uint32_t(index));
        }
        if (g_get_monotonic_time() >= deadline)
            break;
    }
    return next >= rows.size();
}

gboolean ask_slice(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    Identification* id = gui->identification.get();
    // The view's slices come first: one turn of the main loop runs one slice.
    if (!take_slice_turn(gui, SliceWork::ask))
        return G_SOURCE_CONTINUE;
    if (!gather_paths(gui, id->asking, id->next_asked, id->asking_reversed,
                      g_get_monotonic_time() + kSliceMicroseconds))
        return G_SOURCE_CONTINUE;
    id->ask_source = 0;
    id->worker->request(dat_folder(gui), std::move(id->asking));
    id->asking = {};
    // Rows scrolled to meanwhile come first.
    identify_visible_first(gui);
    return G_SOURCE_REMOVE;
}

// What was known belongs to the old rows, as do the results not applied yet and a request not
// made yet. Many identities are given back in slices.
void forget_known(GuiState* gui, Identification* id) {
    constexpr size_t kKnownDroppedAtOnce = 20000;
    if (id->ask_source != 0)
        g_source_remove(id->ask_source);
    id->ask_source = 0;
    if (!id->asking.empty())
        id->dropped_items.push_back(std::move(id->asking));
    id->asking = {};
    id->by_row.clear();
    // Ahead of those being dropped, which are taken from the back.
    id->dropped_results.insert(id->dropped_results.begin(),
                               std::make_move_iterator(id->incoming.begin()),
                               std::make_move_iterator(id->incoming.end()));
    id->incoming.clear();
    id->next_incoming = 0;
    if (id->deliver_source != 0)
        g_source_remove(id->deliver_source);
    id->deliver_source = 0;
    if (id->known.size() < kKnownDroppedAtOnce) {
        id->known.clear();
    } else {
        id->dropped.push_back(
            std::make_unique<std::unordered_map<std::string, Identity>>(std::move(id->known)));
        id->known = {};
    }
    bool to_drop =
        !id->dropped.empty() || !id->dropped_results.empty() || !id->dropped_items.empty();
    if (to_drop && id->drop_source == 0)
        id->drop_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, drop_slice, gui, nullptr);
}

} // namespace

void identify_listed_games_later(GuiState* gui) {
    Identification* id = identification(gui);
    // Nothing is shown for the new rows until asked.
    forget_known(gui, id);
    id->identified = 0;
    id->listed = gui->game_store != nullptr ? game_model_rows(gui->game_store).size() : 0;
    if (id->start_source == 0)
        id->start_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, start_later, gui, nullptr);
}

void identify_listed_games(GuiState* gui) {
    Identification* id = identification(gui);
    if (id->start_source != 0)
        g_source_remove(id->start_source);
    id->start_source = 0;
    forget_known(gui, id);
    id->identified = 0;
    std::vector<IdentifyItem> paths;
    const char* folder = dat_folder(gui);
    id->has_dats = !dat_folder_files(folder).empty();
    id->listed = gui->game_store != nullptr ? game_model_rows(gui->game_store).size() : 0;
    // Without a DAT file nothing can be identified: nothing is read, nothing asked.
    if (gui->game_store != nullptr && id->has_dats) {
        // All the rows, not only those the view was told of yet, in the order shown: the first
        // rows are those on the screen.
        const std::vector<GameRow>& rows = game_model_rows(gui->game_store);
        id->by_row.assign(rows.size(), nullptr);
        // Room for every row's identity, and a few files more, made now: a table growing as the
        // results come would be rebuilt whole in one turn (a tenth of a second for a million).
        id->known.reserve(rows.size() + rows.size() / 8);
        bool reversed = game_model_reversed(gui->game_store);
        if (rows.size() > kRowsAskedAtOnce) {
            // The worker stops on the last list at once, and is asked about this one when its
            // paths are gathered.
            id->worker->request(folder, {});
            id->asking.reserve(rows.size());
            id->next_asked = 0;
            id->asking_reversed = reversed;
            id->ask_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, ask_slice, gui, nullptr);
            show_game_count(gui);
            show_selected_game(gui);
            if (gui->game_view != nullptr)
                gtk_widget_queue_draw(gui->game_view);
            return;
        }
        paths.reserve(rows.size());
        size_t next = 0;
        gather_paths(gui, paths, next, reversed, G_MAXINT64);
    }
    id->worker->request(folder, std::move(paths));
    show_game_count(gui);
    show_selected_game(gui);
    if (gui->game_view != nullptr)
        gtk_widget_queue_draw(gui->game_view);
}

void identify_more(GuiState* gui, const char* path) {
    Identification* id = gui->identification.get();
    if (id == nullptr || !id->has_dats)
        return;
    const std::vector<GameRow>& rows = game_model_rows(gui->game_store);
    for (size_t i = 0; i < rows.size(); ++i)
        if (strcmp(row_path(rows[i]), path) == 0) {
            id->worker->add({IdentifyItem(path, uint32_t(i))});
            return;
        }
}

void identify_visible_first(GuiState* gui) {
    Identification* id = gui->identification.get();
    GtkTreePath* start = nullptr;
    GtkTreePath* end = nullptr;
    GtkTreeModel* model = list_model(gui);
    if (id == nullptr || model == nullptr ||
        !gtk_tree_view_get_visible_range(GTK_TREE_VIEW(gui->game_view), &start, &end))
        return;
    std::vector<IdentifyItem> items;
    const GameRow* first = game_model_rows(gui->game_store).data();
    GtkTreeIter iter;
    bool more = gtk_tree_model_get_iter(model, &iter, start);
    for (int row = gtk_tree_path_get_indices(start)[0], last = gtk_tree_path_get_indices(end)[0];
         more && row <= last; ++row, more = gtk_tree_model_iter_next(model, &iter)) {
        const GameRow* game = game_model_row_at(gui->game_store, &iter);
        size_t index = game != nullptr ? size_t(game - first) : 0;
        if (game != nullptr && index < id->by_row.size() && id->by_row[index] == nullptr)
            items.emplace_back(row_path(*game), uint32_t(index));
    }
    gtk_tree_path_free(start);
    gtk_tree_path_free(end);
    if (!items.empty())
        id->worker->add(std::move(items));
}

void remap_identities(GuiState* gui) {
    Identification* id = gui->identification.get();
    if (id == nullptr || gui->game_store == nullptr)
        return;
    const std::vector<GameRow>& rows = game_model_rows(gui->game_store);
    id->by_row.assign(rows.size(), nullptr);
    id->listed = rows.size();
    id->identified = 0;
    // Paths being gathered for a request are gathered again from the rows as they are now.
    if (id->ask_source != 0) {
        id->asking.clear();
        id->next_asked = 0;
    }
    std::string key;
    for (size_t i = 0; i < rows.size(); ++i) {
        key.assign(row_path(rows[i]));
        auto it = id->known.find(key);
        if (it == id->known.end())
            continue;
        id->by_row[i] = &it->second;
        id->identified += it->second.match.status == MatchStatus::identified;
    }
}

bool identification_done(GuiState* gui) {
    Identification* id = gui->identification.get();
    return id == nullptr || !id->has_dats ||
           (id->ask_source == 0 && !id->worker->busy() && id->incoming.empty() &&
            id->known.size() >= id->listed);
}

void IdentificationDeleter::operator()(Identification* id) const {
    if (id->visible_source != 0)
        g_source_remove(id->visible_source);
    if (id->start_source != 0)
        g_source_remove(id->start_source);
    if (id->deliver_source != 0)
        g_source_remove(id->deliver_source);
    if (id->drop_source != 0)
        g_source_remove(id->drop_source);
    if (id->ask_source != 0)
        g_source_remove(id->ask_source);
    // The worker stops, writing the cache, before the record it delivers to goes.
    delete id;
}

void release_identification(GuiState* gui) {
    gui->identification.reset();
    replace_string(gui->dat_folder, nullptr);
}

const GameMatch* game_identity(GuiState* gui, const char* path) {
    Identification* id = gui->identification.get();
    if (id == nullptr || path == nullptr)
        return nullptr;
    auto it = id->known.find(path);
    return it != id->known.end() ? &it->second.match : nullptr;
}

bool any_game_identified(GuiState* gui) {
    return gui->identification && gui->identification->identified > 0;
}

const char* game_identity_folded(GuiState* gui, size_t row) {
    Identification* id = gui->identification.get();
    if (id == nullptr || row >= id->by_row.size() || id->by_row[row] == nullptr ||
        id->by_row[row]->folded.empty())
        return "";
    return id->by_row[row]->folded.c_str();
}

std::string identified_module(GuiState* gui, const char* path) {
    const GameMatch* match = game_identity(gui, path);
    if (match == nullptr || match->status != MatchStatus::identified)
        return "";
    auto enabled = [gui](const char* key) {
        const char* value = stored_value(option_record(gui), OptionKey{key});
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
    Identification* id = gui->identification.get();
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
    std::string text = " Игр в списке: " + std::to_string(rows);
    Identification* id = gui->identification.get();
    if (id != nullptr && id->has_dats && id->listed > 0)
        text +=
            "   Опознано: " + std::to_string(id->identified) + " из " + std::to_string(id->listed);
    if (folder_watch_over_limit(gui))
        text += "   Папок больше, чем можно отслеживать: изменения видны после F5";
    show_status(gui->count_statusbar, text.c_str());
}
