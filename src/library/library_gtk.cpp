#include "library/library.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/game_entries.h"
#include "library/game_model.h"
#include "library/identify_view.h"
#include "library/played.h"
#include "library/search_view.h"
#include "library/slice_turns.h"
#include "library/watch_view.h"
#include "settings/levels.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

namespace {

constexpr guint kStatusContext = 1;
const char kNoGameSelected[] = " Выбранная игра: не выбрана";

// A view attached to the model takes this many rows at once (a few milliseconds of building
// its own tree of rows); the rest it is told of in slices of the main loop.
constexpr gint kRowsAtOnce = 20000;
// One slice of telling the view of rows, between which the window is drawn; short, so that a
// turn of the main loop stays well under 50 ms on a loaded machine too.
constexpr gint64 kSliceMicroseconds = 10000;

// A change of the model under way, and the rows the view keeps across it (0: it let the model
// go).
struct ViewChange {
    bool changing = false;
    gint held = 0;
};

void stop_slices(GuiState* gui);
void start_slices(GuiState* gui);
ViewChange* view_change(GuiState* gui);

// The view must not follow the model while its rows, direction or subset change: it lets the
// model go, or, holding many rows, keeps them for the new list (see keep_view).
void detach_game_store(GuiState* gui) {
    stop_slices(gui);
    ViewChange* change = view_change(gui);
    if (change->changing)
        return;
    change->changing = true;
    change->held = 0;
    GtkTreeView* view = GTK_TREE_VIEW(gui->game_view);
    gint shown = game_model_shown(gui->game_store);
    // An accessibility bridge keeps a record of the rows it was asked about, which only a new
    // model makes it drop: with one loaded, the view always lets the model go.
    if (gtk_tree_view_get_model(view) == GTK_TREE_MODEL(gui->game_store) &&
        shown > game_view_rows_let_go_at_once &&
        ATK_IS_NO_OP_OBJECT(gtk_widget_get_accessible(gui->game_view))) {
        change->held = shown;
        return;
    }
    // The model already shows no row when the view lets it go: the view then drops its own
    // record of each row without asking the model about every one of them, which for a list
    // of a million rows would hold the window for a tenth of a second.
    game_model_restart(gui->game_store, 0);
    gtk_tree_view_set_model(view, nullptr);
}

// The view as a view given the model anew is, without letting its rows go: nothing selected,
// no cursor, scrolled to the top, every row drawn again. The rows it holds beyond the new list
// show blank and cannot be selected until the slices take them away.
void keep_view(GuiState* gui, gint held) {
    GtkTreeView* view = GTK_TREE_VIEW(gui->game_view);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    if (gtk_tree_selection_get_select_function(selection) == nullptr)
        gtk_tree_selection_set_select_function(
            selection,
            [](GtkTreeSelection*, GtkTreeModel* model, GtkTreePath* path, gboolean selected,
               gpointer) -> gboolean {
                return selected || gtk_tree_path_get_indices(path)[0] <
                                       game_model_listed(ROVENA_GAME_MODEL(model));
            },
            nullptr, nullptr);
    game_model_keep_shown(gui->game_store, held);
    gtk_tree_selection_unselect_all(selection);
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(view, &cursor, nullptr);
    if (cursor != nullptr) {
        game_model_forget_position(gui->game_store, gtk_tree_path_get_indices(cursor)[0]);
        gtk_tree_path_free(cursor);
    }
    gtk_adjustment_set_value(gtk_tree_view_get_vadjustment(view), 0.0);
    gtk_widget_queue_draw(gui->game_view);
    // As a view given a model says.
    g_signal_emit_by_name(selection, "changed");
}

void attach_game_store(GuiState* gui) {
    ViewChange* change = view_change(gui);
    change->changing = false;
    if (change->held > 0) {
        keep_view(gui, change->held);
        change->held = 0;
    } else {
        // All rows are one line high: the view measures one row instead of every row.
        gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(gui->game_view), TRUE);
        game_model_restart(gui->game_store, kRowsAtOnce);
        gtk_tree_view_set_model(GTK_TREE_VIEW(gui->game_view), GTK_TREE_MODEL(gui->game_store));
    }
    if (game_model_shown(gui->game_store) != game_model_listed(gui->game_store))
        start_slices(gui);
}

// Lists of this many rows and more are dropped on a thread of their own: giving back a few
// hundred large blocks can take a good part of a frame.
constexpr size_t kRowsDroppedAside = 100000;

void drop_game_rows(GameRows&& rows) {
    if (rows.rows.size() < kRowsDroppedAside)
        return;
    auto aside = std::make_unique<GameRows>(std::move(rows));
    GThread* thread = g_thread_try_new(
        "drop-rows",
        [](gpointer data) -> gpointer {
            std::unique_ptr<GameRows> dropped(static_cast<GameRows*>(data));
            return nullptr;
        },
        aside.get(), nullptr);
    if (thread != nullptr) {
        aside.release(); // the thread frees it
        g_thread_unref(thread);
    }
}

// Replaces the rows of the detached model; the old ones go in a few large blocks.
void replace_game_rows(GuiState* gui, GameRows&& rows) {
    detach_game_store(gui);
    drop_game_rows(game_model_replace(gui->game_store, std::move(rows)));
    game_search_rows_replaced(gui);
    game_model_set_reversed(gui->game_store, gtk_tree_view_column_get_sort_order(
                                                 gui->game_column) != GTK_SORT_ASCENDING);
    // What the search entry holds still applies to the new rows.
    if (auto keep = game_search_filter(gui))
        game_model_set_filter(gui->game_store, std::move(keep));
    attach_game_store(gui);
}

void show_status(GtkWidget* bar, const char* text) {
    gtk_statusbar_pop(GTK_STATUSBAR(bar), kStatusContext);
    gtk_statusbar_push(GTK_STATUSBAR(bar), kStatusContext, text);
}

void change_list(GuiState* gui) {
    g_autofree gchar* count =
        g_strdup_printf(" Игр в списке: %i", game_model_listed(gui->game_store));
    gtk_statusbar_pop(GTK_STATUSBAR(gui->count_statusbar), kStatusContext);
    gtk_statusbar_pop(GTK_STATUSBAR(gui->game_statusbar), kStatusContext);
    gtk_statusbar_push(GTK_STATUSBAR(gui->count_statusbar), kStatusContext, count);
    gtk_statusbar_push(GTK_STATUSBAR(gui->game_statusbar), kStatusContext, kNoGameSelected);
    replace_string(gui->rom_name, nullptr);
    replace_string(gui->rom_path, nullptr);
    GtkAdjustment* scroll =
        gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(gui->game_scroll));
    gtk_adjustment_set_value(scroll, 0.0);
    gtk_widget_grab_focus(gui->game_view);
}

void select_first_game(GuiState* gui) {
    GtkTreeIter first;
    if (gtk_tree_model_get_iter_first(GTK_TREE_MODEL(gui->game_store), &first))
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->game_view)),
                                       &first);
}

// The row index of the selected game, or -1.
long selected_row(GuiState* gui) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->game_view)),
                                         &model, &iter))
        return -1;
    const GameRow* row = game_model_row_at(gui->game_store, &iter);
    return row != nullptr ? long(row - game_model_rows(gui->game_store).data()) : -1;
}

// Selects the row of index `row` and scrolls to it; false when the list does not show it.
bool select_row(GuiState* gui, long row) {
    gint position = row >= 0 ? game_model_position_of(gui->game_store, guint32(row)) : -1;
    if (position < 0 || position >= game_model_shown(gui->game_store))
        return false;
    GtkTreePath* path = gtk_tree_path_new_from_indices(position, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->game_view)),
                                   path);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(gui->game_view), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
    return true;
}

// Selects the row of the file `path`; false when the list does not show it.
bool select_path(GuiState* gui, const char* path) {
    const std::vector<GameRow>& rows = game_model_rows(gui->game_store);
    for (size_t i = 0; i < rows.size(); ++i)
        if (strcmp(rows[i].entry + rows[i].name_length + 1, path) == 0)
            return select_row(gui, long(i));
    return false;
}

// With no row left, no game is selected: a launch must not start one the list does not show.
void forget_selected_game(GuiState* gui) {
    replace_string(gui->rom_name, nullptr);
    replace_string(gui->rom_path, nullptr);
    show_status(gui->game_statusbar, kNoGameSelected);
}

void show_folder(GtkCellLayout*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                 gpointer) {
    g_autofree gchar* folder = nullptr;
    gtk_tree_model_get(model, iter, 0, &folder, -1);
    g_autofree gchar* shown = folder != nullptr ? g_filename_display_name(folder) : nullptr;
    g_object_set(cell, "text", shown, nullptr);
}

// Folder rows keep the path in the file system's encoding, which the scan needs; the combo
// shows a UTF-8 form of it instead, so a path that is not UTF-8 draws without a warning.
void show_folders_readably(GtkComboBox* combo) {
    static const char kKey[] = "rovena-readable-folders";
    if (g_object_get_data(G_OBJECT(combo), kKey) != nullptr)
        return;
    g_object_set_data(G_OBJECT(combo), kKey, GINT_TO_POINTER(1));
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
    for (GList* l = cells; l != nullptr; l = l->next)
        gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(combo), GTK_CELL_RENDERER(l->data),
                                           show_folder, nullptr, nullptr);
    g_list_free(cells);
}

void set_filter(GuiState* gui, int mode, const char* title) {
    if (gui->filter_mode == mode)
        return;
    gui->filter_mode = mode;
    fill_list(nullptr, gui);
    gtk_tree_view_column_set_title(gui->game_column, title);
}

void set_view_mode(GuiState* gui, int mode) {
    if (gui->view_mode == mode)
        return;
    gui->view_mode = mode;
    fill_list(nullptr, gui);
}

// One walk of a folder on its own thread. The thread reads only the job's own fields and writes
// `rows`, `progress` and `done_source`; everything else belongs to the main thread.
struct WalkJob {
    GuiState* gui = nullptr;
    std::string folder;
    int view_mode = kViewFolder;
    int filter_mode = kFilterAll;
    WalkProgress progress;
    GameRows rows; // sorted A to Z; handed to the list when the walk is the current one
    GThread* thread = nullptr;
    std::atomic<guint> done_source{0};
};

void stop_progress(FolderWalks* walks);

} // namespace

int game_view_rows_let_go_at_once = 100000;

namespace {

// A source that is never ready: GLib asks it first in every turn of the main loop whether it is,
// which counts the turns.
struct TurnCounter {
    GSource source;
    guint64 turn;
};

gboolean count_turn(GSource* source, gint* timeout) {
    ++reinterpret_cast<TurnCounter*>(source)->turn;
    *timeout = -1;
    return FALSE;
}

gboolean never_ready(GSource*) {
    return FALSE;
}

gboolean never_dispatched(GSource*, GSourceFunc, gpointer) {
    return G_SOURCE_CONTINUE;
}

GSourceFuncs turn_counter_funcs = {count_turn, never_ready, never_dispatched,
                                   nullptr,    nullptr,     nullptr};

// The turns of the main loop, and who ran a slice in which.
struct SliceTurnCounter {
    TurnCounter* counter = nullptr;
    SliceTurns turns;

    ~SliceTurnCounter() {
        if (counter != nullptr) {
            g_source_destroy(&counter->source);
            g_source_unref(&counter->source);
        }
    }

    gint64 turn() {
        if (counter == nullptr) {
            counter = reinterpret_cast<TurnCounter*>(
                g_source_new(&turn_counter_funcs, sizeof(TurnCounter)));
            counter->turn = 0;
            // Asked first: no source ready before it leaves it unasked.
            g_source_set_priority(&counter->source, G_MININT);
            g_source_attach(&counter->source, nullptr);
        }
        return gint64(counter->turn);
    }
    bool take(unsigned work) { return turns.take(work, turn()); }
    void ran(unsigned work) { turns.ran(work, turn()); }
};

} // namespace

// Every walk whose thread has not been joined yet, and the one whose result the list waits for.
// A cancelled walk is joined when it reports its end, or when the record goes.
struct FolderWalks {
    std::vector<std::unique_ptr<WalkJob>> jobs;
    WalkJob* current = nullptr;
    guint progress_source = 0;
    guint slice_source = 0; // telling the view of the rows it has not taken yet, or let go
    ViewChange view_change;
    std::string reselect; // the game to select when the walk ends, instead of the first
    SliceTurnCounter slice_turns;

    ~FolderWalks() {
        for (const auto& job : jobs)
            job->progress.cancel.store(true);
        for (const auto& job : jobs) {
            g_thread_join(job->thread);
            // The thread has queued its report; the record it reports to is going away.
            g_source_remove(job->done_source);
        }
        stop_progress(this);
        if (slice_source != 0)
            g_source_remove(slice_source);
    }
};

void FolderWalksDeleter::operator()(FolderWalks* walks) const {
    delete walks;
}

namespace {

// The count of files seen is shown a few times a second while a walk runs.
constexpr guint kProgressInterval = 250;

FolderWalks* folder_walks(GuiState* gui) {
    if (!gui->folder_walks)
        gui->folder_walks.reset(new FolderWalks);
    return gui->folder_walks.get();
}

ViewChange* view_change(GuiState* gui) {
    return &folder_walks(gui)->view_change;
}

void show_progress(GuiState* gui, size_t seen) {
    g_autofree gchar* text = g_strdup_printf(" Просмотрено файлов: %zu", seen);
    show_status(gui->game_statusbar, text);
}

gboolean progress_tick(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    WalkJob* job = gui->folder_walks->current;
    if (job != nullptr)
        show_progress(gui, job->progress.seen.load(std::memory_order_relaxed));
    return G_SOURCE_CONTINUE;
}

void stop_progress(FolderWalks* walks) {
    if (walks->progress_source != 0)
        g_source_remove(walks->progress_source);
    walks->progress_source = 0;
}

gboolean show_slice(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    GameModel* store = gui->game_store;
    // The view's slices go first, and no other slice runs in the same turn.
    gui->folder_walks->slice_turns.ran(unsigned(SliceWork::view));
    if (!game_model_show_more(store, g_get_monotonic_time() + kSliceMicroseconds)) {
        // An empty list loses nothing when the view lets it go: once few enough rows are left,
        // they go at once.
        if (game_model_listed(store) != 0 ||
            game_model_shown(store) > game_view_rows_let_go_at_once)
            return G_SOURCE_CONTINUE;
        gui->folder_walks->slice_source = 0;
        detach_game_store(gui);
        attach_game_store(gui);
        gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
        return G_SOURCE_REMOVE;
    }
    gui->folder_walks->slice_source = 0;
    return G_SOURCE_REMOVE;
}

void start_slices(GuiState* gui) {
    FolderWalks* walks = folder_walks(gui);
    if (walks->slice_source == 0)
        // Below redrawing and resizing, so the window shows each slice's rows.
        walks->slice_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, show_slice, gui, nullptr);
}

void stop_slices(GuiState* gui) {
    FolderWalks* walks = gui->folder_walks.get();
    if (walks != nullptr && walks->slice_source != 0)
        g_source_remove(walks->slice_source);
    if (walks != nullptr)
        walks->slice_source = 0;
}

// The list as the synchronous refill left it: filled, counted, scrolled up, the first game
// selected. The header may have been clicked while the walk ran: the rows are shown in the
// direction it shows now.
void finish_fill(GuiState* gui, WalkJob* job) {
    replace_game_rows(gui, std::move(job->rows));
    change_list(gui);
    std::string reselect;
    reselect.swap(gui->folder_walks->reselect);
    if (reselect.empty() || !select_path(gui, reselect.c_str()))
        select_first_game(gui);
    gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
    identify_listed_games_later(gui);
    watch_listed_folder(gui);
}

gboolean walk_done(gpointer data) {
    WalkJob* job = static_cast<WalkJob*>(data);
    GuiState* gui = job->gui;
    FolderWalks* walks = gui->folder_walks.get();
    g_thread_join(job->thread);
    auto owner =
        std::find_if(walks->jobs.begin(), walks->jobs.end(),
                     [job](const std::unique_ptr<WalkJob>& each) { return each.get() == job; });
    std::unique_ptr<WalkJob> ended = std::move(*owner);
    walks->jobs.erase(owner);
    if (walks->current == job) {
        walks->current = nullptr;
        stop_progress(walks);
        finish_fill(gui, job);
    }
    return G_SOURCE_REMOVE;
}

gpointer walk_thread(gpointer data) {
    WalkJob* job = static_cast<WalkJob*>(data);
    collect_game_rows(job->rows, job->folder.c_str(), job->view_mode, job->filter_mode,
                      &job->progress);
    if (!job->progress.cancel.load())
        sort_game_rows(job->rows.rows, false);
    job->done_source = g_idle_add_full(G_PRIORITY_DEFAULT, walk_done, job, nullptr);
    return nullptr;
}

void cancel_walk(GuiState* gui) {
    FolderWalks* walks = gui->folder_walks.get();
    if (walks == nullptr || walks->current == nullptr)
        return;
    walks->current->progress.cancel.store(true);
    walks->current = nullptr;
    stop_progress(walks);
}

void start_walk(GuiState* gui, const char* folder) {
    FolderWalks* walks = folder_walks(gui);
    walks->jobs.push_back(std::make_unique<WalkJob>());
    WalkJob* job = walks->jobs.back().get();
    job->gui = gui;
    job->folder = folder;
    job->view_mode = gui->view_mode;
    job->filter_mode = gui->filter_mode;
    walks->current = job;
    show_progress(gui, 0);
    walks->progress_source = g_timeout_add(kProgressInterval, progress_tick, gui);
    job->thread = g_thread_new("folder-walk", walk_thread, job);
}

} // namespace

bool folder_walk_running(GuiState* gui) {
    return gui->folder_walks != nullptr &&
           (gui->folder_walks->current != nullptr || gui->folder_walks->slice_source != 0);
}

namespace {

// True while the view is told of rows in slices of the main loop (rows it takes, or rows it
// lets go): other work in slices waits for it, so that one turn of the loop runs one slice.
bool game_view_slicing(GuiState* gui) {
    return gui->folder_walks != nullptr && gui->folder_walks->slice_source != 0;
}

} // namespace

bool take_slice_turn(GuiState* gui, SliceWork work) {
    static_assert(unsigned(SliceWork::fold) < SliceTurns::kKinds, "a bit for every kind");
    // The view's slices come first.
    if (game_view_slicing(gui))
        return false;
    return folder_walks(gui)->slice_turns.take(unsigned(work));
}

size_t folder_walk_threads(GuiState* gui) {
    return gui->folder_walks != nullptr ? gui->folder_walks->jobs.size() : 0;
}

void release_folder_walks(GuiState* gui) {
    gui->folder_walks.reset();
}

void show_game_rows(GuiState* gui, GameRows&& rows) {
    cancel_walk(gui);
    replace_game_rows(gui, std::move(rows));
    change_list(gui);
    select_first_game(gui);
    gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
    identify_listed_games_later(gui);
}

void prepend_combo_row(GtkComboBox* combo, const char* text) {
    // A combo without an entry holds folders; it draws each row as soon as it is inserted.
    if (!gtk_combo_box_get_has_entry(combo))
        show_folders_readably(combo);
    GtkListStore* store = GTK_LIST_STORE(gtk_combo_box_get_model(combo));
    gtk_list_store_insert_with_values(store, nullptr, 0, 0, text, -1);
}

void add_combo(GtkComboBox* combo, const char* text) {
    prepend_combo_row(combo, text);
    gtk_combo_box_set_active(combo, 0);
}

namespace {

// The recent or favourite games instead of a folder: their order is the history's, newest
// first, whatever folder each is in (read backwards when the header shows Z to A).
void fill_played_list(GuiState* gui) {
    std::vector<std::string> paths = played_list_paths(gui);
    if (gtk_tree_view_column_get_sort_order(gui->game_column) != GTK_SORT_ASCENDING)
        std::reverse(paths.begin(), paths.end());
    GameRows rows;
    for (const std::string& path : paths)
        rows.add_path(path.c_str());
    show_game_rows(gui, std::move(rows));
}

} // namespace

void fill_list(GtkComboBox*, GuiState* gui) {
    // Whatever the walk in progress finds is no longer wanted.
    cancel_walk(gui);
    stop_folder_watch(gui);
    // Games' own files may have come or gone meanwhile.
    forget_own_files(gui);
    if (gui->list_shows != kShowFolder) {
        fill_played_list(gui);
        return;
    }
    GtkTreeIter active;
    GtkComboBox* folders = GTK_COMBO_BOX(gui->folder_combo);
    if (gtk_combo_box_get_active_iter(folders, &active)) {
        gchar* folder = nullptr;
        gtk_tree_model_get(gtk_combo_box_get_model(folders), &active, 0, &folder, -1);
        replace_string(gui->rom_dir, folder);
        // The walk starts first: the old rows go on this thread while it runs.
        if (gui->rom_dir != nullptr)
            start_walk(gui, gui->rom_dir);
        replace_game_rows(gui, GameRows());
        if (gui->rom_dir != nullptr) {
            // The list is filled when the walk reports; until then nothing is selected and the
            // games status bar counts the files seen.
            show_status(gui->count_statusbar, " Игр в списке: 0");
            replace_string(gui->rom_name, nullptr);
            replace_string(gui->rom_path, nullptr);
            gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
            return;
        }
        change_list(gui);
        select_first_game(gui);
    }
    gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
}

void apply_game_search(GuiState* gui) {
    long selected = selected_row(gui);
    detach_game_store(gui);
    game_model_set_filter(gui->game_store, game_search_filter(gui));
    attach_game_store(gui);
    gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
    // The selection stays on the same game while the search leaves it.
    if (!select_row(gui, selected)) {
        select_first_game(gui);
        if (game_model_listed(gui->game_store) == 0)
            forget_selected_game(gui);
    }
    show_game_count(gui);
}

void refresh_list_keeping_selection(GuiState* gui) {
    std::string selected = gui->rom_path != nullptr ? gui->rom_path : "";
    fill_list(nullptr, gui);
    if (folder_walk_running(gui))
        gui->folder_walks->reselect = selected;
}

void change_listed_files(GuiState* gui, const std::vector<std::string>& added,
                         const std::vector<std::string>& removed) {
    if (added.empty() && removed.empty())
        return;
    std::string selected = gui->rom_path != nullptr ? gui->rom_path : "";
    GtkAdjustment* scroll =
        gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(gui->game_scroll));
    double scrolled = gtk_adjustment_get_value(scroll);
    detach_game_store(gui);
    GameRows rows = game_model_replace(gui->game_store, GameRows());
    auto path_of = [](const GameRow& row) { return row.entry + row.name_length + 1; };
    if (!removed.empty()) {
        // A removed folder takes every file below it.
        auto gone = [&](const GameRow& row) {
            const char* path = path_of(row);
            for (const std::string& r : removed) {
                size_t n = r.size();
                if (strncmp(path, r.c_str(), n) == 0 &&
                    (path[n] == '\0' || path[n] == G_DIR_SEPARATOR))
                    return true;
            }
            return false;
        };
        rows.rows.erase(std::remove_if(rows.rows.begin(), rows.rows.end(), gone), rows.rows.end());
    }
    std::vector<std::string> new_files;
    if (!added.empty()) {
        GameRows extra;
        for (const std::string& path : added)
            extra.add_path(path.c_str());
        new_files = insert_game_rows(rows, std::move(extra));
    }
    replace_game_rows(gui, std::move(rows));
    remap_identities(gui);
    gtk_adjustment_set_value(scroll, scrolled);
    if (selected.empty() || !select_path(gui, selected.c_str())) {
        select_first_game(gui);
        if (game_model_listed(gui->game_store) == 0)
            forget_selected_game(gui);
    }
    show_game_count(gui);
    for (const std::string& path : new_files)
        identify_more(gui, path.c_str());
    watch_new_folders(gui, new_files);
}

void header_clicked(GtkTreeViewColumn*, GuiState* gui) {
    GtkSortType order = gtk_tree_view_column_get_sort_order(gui->game_column);
    gtk_tree_view_column_set_sort_order(
        gui->game_column, order == GTK_SORT_DESCENDING ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING);
    // The entries are all different, so the list read backwards is the list sorted the other
    // way: the model only changes the direction it shows its rows in.
    detach_game_store(gui);
    game_model_set_reversed(gui->game_store, order != GTK_SORT_DESCENDING);
    attach_game_store(gui);
    gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
}

void on_radiomenuall_activate(GtkMenuItem*, GuiState* gui) {
    set_filter(gui, kFilterAll, " Все файлы");
}

void on_radiomenuzip_activate(GtkMenuItem*, GuiState* gui) {
    set_filter(gui, kFilterZip, " Игры (ZIP архивы)");
}

void on_radiomenucue_activate(GtkMenuItem*, GuiState* gui) {
    set_filter(gui, kFilterRom, " Игры (образы ROM и CD)");
}

void on_normalmenu_activate(GtkMenuItem*, GuiState* gui) {
    set_view_mode(gui, kViewFolder);
}

void on_recursivemenu_activate(GtkMenuItem*, GuiState* gui) {
    set_view_mode(gui, kViewRecursive);
}

void open_folder(GtkWidget*, GuiState* gui) {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        "Выберите папку с ROM'ами...", GTK_WINDOW(gui->main_window),
        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
        GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // The path stays in the file system's encoding: it is opened, and shown readably.
        g_autofree gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        if (folder != nullptr)
            add_combo(GTK_COMBO_BOX(gui->folder_combo), folder);
    }
    gtk_widget_destroy(chooser);
}

void remove_folder(GtkWidget*, GuiState* gui) {
    GtkComboBox* folders = GTK_COMBO_BOX(gui->folder_combo);
    GtkTreeIter active;
    if (!gtk_combo_box_get_active_iter(folders, &active))
        return;
    // The combo reports the loss of its active row ("changed"); fill_list then finds none.
    gtk_list_store_remove(GTK_LIST_STORE(gtk_combo_box_get_model(folders)), &active);
    stop_folder_watch(gui);
    replace_game_rows(gui, GameRows());
    // Detaching the model turned the arrow off; the header keeps showing the direction.
    gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
    show_status(gui->count_statusbar, " Игр в списке: 0 ");
    show_status(gui->game_statusbar, kNoGameSelected);
    replace_string(gui->rom_dir, nullptr);
    replace_string(gui->rom_name, nullptr);
    replace_string(gui->rom_path, nullptr);
}

void add_host(GtkWidget*, GuiState* gui) {
    GtkEntry* entry = GTK_ENTRY(gtk_builder_get_object(gui->main_builder, "-netplay.host"));
    // Copied: making the new row active writes the entry, which frees its old text.
    g_autofree gchar* host = g_strdup(gtk_entry_get_text(entry));
    add_combo(GTK_COMBO_BOX(gui->host_combo), host);
}

void remove_host(GtkWidget*, GuiState* gui) {
    GtkComboBox* hosts = GTK_COMBO_BOX(gui->host_combo);
    GtkTreeIter active;
    if (gtk_combo_box_get_active_iter(hosts, &active))
        gtk_list_store_remove(GTK_LIST_STORE(gtk_combo_box_get_model(hosts)), &active);
}
