// The listed folder, watched: files added, removed or renamed show in the list by themselves.
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "library/game_entries.h"
#include "library/game_model.h"
#include "library/identify_view.h"
#include "library/library.h"
#include "library/watch_view.h"
#include "platform/folder_watch_limit.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

namespace {

// Changes are gathered this long before the list follows them: a copy of many files is one
// change of the list, well within the two seconds a user waits for it.
constexpr guint kSettleMs = 300;
// More changed paths than this at once are a walk of the folder, not a change of a few rows.
constexpr size_t kChangesInPlace = 256;
// Monitors are made in slices of the main loop: one takes some tens of microseconds. They are
// made a little after the list is shown, not while the view is still taking its rows. The
// folders to watch are found, and the monitors of the last list cancelled, in slices too: a
// million rows take a few hundred milliseconds to go through, ten thousand monitors some tens.
constexpr gint64 kSliceMicroseconds = 8000;
constexpr guint kWatchDelayMs = 500;

} // namespace

struct FolderWatch {
    GuiState* gui = nullptr;
    std::string folder;
    bool recursive = false;
    std::vector<GFileMonitor*> monitors;
    std::unordered_set<std::string> watched;
    std::vector<std::string> to_watch; // folders still to get a monitor
    bool folders_listed = false;       // to_watch holds the listed folders
    // The listed folders as they are found, row by row from `next_row`; they point into the
    // list's texts, which stay while the list is watched.
    bool listing = false;
    size_t next_row = 0;
    std::unordered_set<std::string_view> seen;
    std::vector<std::string> found;
    // Monitors of an earlier list, cancelled in slices; they report nothing meanwhile.
    std::vector<GFileMonitor*> retired;
    guint retire_source = 0;
    size_t limit = 0;
    bool over_limit = false;
    std::set<std::string> changed;  // paths created, deleted or moved, since the last apply
    std::set<std::string> finished; // files whose writing ended: read again
    std::vector<std::pair<std::string, std::string>> renamed; // from, to
    bool walk_again = false;
    guint apply_source = 0;
    guint watch_source = 0;
};

namespace {

void on_changed(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event,
                gpointer data);

gboolean apply_changes(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    FolderWatch* watch = gui->folder_watch.get();
    watch->apply_source = 0;
    std::set<std::string> changed;
    changed.swap(watch->changed);
    std::set<std::string> finished;
    finished.swap(watch->finished);
    std::vector<std::pair<std::string, std::string>> renamed;
    renamed.swap(watch->renamed);
    if (watch->walk_again) {
        watch->walk_again = false;
        refresh_list_keeping_selection(gui);
        return G_SOURCE_REMOVE;
    }
    std::vector<std::string> added, removed;
    for (const std::string& path : changed) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            removed.push_back(path);
        } else if (S_ISREG(st.st_mode)) {
            const char* slash = strrchr(path.c_str(), G_DIR_SEPARATOR);
            const char* name = slash != nullptr ? slash + 1 : path.c_str();
            if (game_file_accepted(name, strlen(name), gui->filter_mode))
                added.push_back(path);
            else
                removed.push_back(path); // renamed to a name the filter leaves out
        } else if (S_ISDIR(st.st_mode) && watch->recursive) {
            // A folder moved in holds files no event told of: they are found by a walk.
            refresh_list_keeping_selection(gui);
            return G_SOURCE_REMOVE;
        }
    }
    // A renamed game stays selected under its new name.
    for (const auto& [from, to] : renamed)
        if (gui->rom_path != nullptr && from == gui->rom_path &&
            std::find(added.begin(), added.end(), to) != added.end())
            replace_string(gui->rom_path, g_strdup(to.c_str()));
    change_listed_files(gui, added, removed);
    for (const std::string& path : finished)
        if (std::find(added.begin(), added.end(), path) == added.end())
            identify_more(gui, path.c_str());
    return G_SOURCE_REMOVE;
}

void note_change(GuiState* gui, GFile* file) {
    FolderWatch* watch = gui->folder_watch.get();
    g_autofree gchar* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path == nullptr)
        return;
    if (watch->folder == path) {
        // The listed folder itself went (or came back): the list is what a walk finds now.
        watch->walk_again = true;
    } else if (watch->changed.size() < kChangesInPlace) {
        watch->changed.insert(path);
    } else {
        watch->walk_again = true;
    }
    if (watch->apply_source == 0)
        watch->apply_source = g_timeout_add(kSettleMs, apply_changes, gui);
}

// Set on a monitor of an earlier list until it is cancelled.
GQuark retired_quark() {
    static GQuark quark = g_quark_from_static_string("rovena-retired-monitor");
    return quark;
}

void on_changed(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event,
                gpointer data) {
    if (g_object_get_qdata(G_OBJECT(monitor), retired_quark()) != nullptr)
        return;
    GuiState* gui = static_cast<GuiState*>(data);
    switch (event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
        note_change(gui, file);
        break;
    case G_FILE_MONITOR_EVENT_RENAMED: {
        note_change(gui, file);
        note_change(gui, other);
        g_autofree gchar* from = file != nullptr ? g_file_get_path(file) : nullptr;
        g_autofree gchar* to = other != nullptr ? g_file_get_path(other) : nullptr;
        if (from != nullptr && to != nullptr)
            gui->folder_watch->renamed.emplace_back(from, to);
        break;
    }
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT: {
        // A file copied in was listed when it appeared: its checksums are those of its end.
        g_autofree gchar* path = file != nullptr ? g_file_get_path(file) : nullptr;
        FolderWatch* watch = gui->folder_watch.get();
        if (path != nullptr) {
            watch->finished.insert(path);
            if (watch->apply_source == 0)
                watch->apply_source = g_timeout_add(kSettleMs, apply_changes, gui);
        }
        break;
    }
    default:
        break;
    }
}

bool add_monitor(GuiState* gui, FolderWatch* watch, const std::string& folder) {
    if (watch->watched.count(folder) != 0)
        return true;
    if (watch->monitors.size() >= watch->limit) {
        watch->over_limit = true;
        return false;
    }
    g_autoptr(GFile) file = g_file_new_for_path(folder.c_str());
    GFileMonitor* monitor = g_file_monitor_directory(
        file, GFileMonitorFlags(G_FILE_MONITOR_WATCH_MOVES), nullptr, nullptr);
    watch->watched.insert(folder);
    if (monitor == nullptr)
        return true; // a folder that cannot be watched is seen again at F5
    g_signal_connect(monitor, "changed", G_CALLBACK(on_changed), gui);
    watch->monitors.push_back(monitor);
    return true;
}

// Goes on finding the folders below the listed one that hold listed rows, and those between
// them and it, until the deadline; true once every row has been seen.
bool list_folders(GuiState* gui, FolderWatch* watch, gint64 deadline) {
    const std::vector<GameRow>& rows = game_model_rows(gui->game_store);
    const size_t root = watch->folder.size();
    // The clock is read once every few hundred rows: a row takes well under a microsecond.
    constexpr size_t kRowsBetweenClockReads = 256;
    while (watch->next_row < rows.size()) {
        size_t end = std::min(rows.size(), watch->next_row + kRowsBetweenClockReads);
        for (size_t i = watch->next_row; i < end; ++i) {
            const GameRow& row = rows[i];
            std::string_view path(row.entry + row.name_length + 1);
            for (;;) {
                size_t slash = path.rfind(G_DIR_SEPARATOR);
                if (slash == std::string_view::npos || slash <= root)
                    break;
                path = path.substr(0, slash);
                if (!watch->seen.insert(path).second)
                    break;
                watch->found.emplace_back(path);
            }
        }
        watch->next_row = end;
        if (g_get_monotonic_time() >= deadline)
            return watch->next_row >= rows.size();
    }
    return true;
}

gboolean watch_slice(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    FolderWatch* watch = gui->folder_watch.get();
    // The view's slices come first, then the old monitors' cancelling: one turn of the main loop
    // runs one slice.
    if ((watch->listing || watch->folders_listed) &&
        (!watch->retired.empty() || !take_slice_turn(gui, SliceWork::watch)))
        return G_SOURCE_CONTINUE;
    gint64 deadline = g_get_monotonic_time() + kSliceMicroseconds;
    if (!watch->folders_listed) {
        if (!watch->listing) {
            // The timeout that waited after the fill hands over to slices of the idle loop.
            watch->listing = true;
            watch->watch_source =
                g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, watch_slice, gui, nullptr);
            return G_SOURCE_REMOVE;
        }
        if (!list_folders(gui, watch, deadline))
            return G_SOURCE_CONTINUE;
        watch->listing = false;
        watch->folders_listed = true;
        watch->seen.clear();
        // Shallow folders first: with too many to watch, those nearest the root are. Popped from
        // the back: the shallowest first.
        std::vector<std::pair<size_t, std::string>> by_depth;
        by_depth.reserve(watch->found.size());
        for (std::string& folder : watch->found)
            by_depth.emplace_back(std::count(folder.begin(), folder.end(), G_DIR_SEPARATOR),
                                  std::move(folder));
        watch->found.clear();
        std::stable_sort(by_depth.begin(), by_depth.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        watch->to_watch.reserve(by_depth.size());
        for (auto& folder : by_depth)
            watch->to_watch.push_back(std::move(folder.second));
        if (watch->to_watch.empty()) {
            watch->watch_source = 0;
            return G_SOURCE_REMOVE;
        }
        if (g_get_monotonic_time() >= deadline)
            return G_SOURCE_CONTINUE;
    }
    while (!watch->to_watch.empty()) {
        std::string folder = std::move(watch->to_watch.back());
        watch->to_watch.pop_back();
        if (!add_monitor(gui, watch, folder)) {
            watch->to_watch.clear();
            show_game_count(gui);
            break;
        }
        if (g_get_monotonic_time() >= deadline)
            return G_SOURCE_CONTINUE;
    }
    watch->watch_source = 0;
    return G_SOURCE_REMOVE;
}

void cancel_monitor(GFileMonitor* monitor) {
    g_signal_handlers_disconnect_matched(monitor, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(on_changed), nullptr);
    g_file_monitor_cancel(monitor);
    g_object_unref(monitor);
}

gboolean retire_slice(gpointer data) {
    FolderWatch* watch = static_cast<FolderWatch*>(data);
    if (!take_slice_turn(watch->gui, SliceWork::retire))
        return G_SOURCE_CONTINUE;
    gint64 deadline = g_get_monotonic_time() + kSliceMicroseconds;
    while (!watch->retired.empty()) {
        cancel_monitor(watch->retired.back());
        watch->retired.pop_back();
        if (g_get_monotonic_time() >= deadline)
            return G_SOURCE_CONTINUE;
    }
    watch->retire_source = 0;
    return G_SOURCE_REMOVE;
}

// Stops watching; the monitors are cancelled in slices unless `now`.
void stop_watch(FolderWatch* watch, bool now = false) {
    for (GFileMonitor* monitor : watch->monitors) {
        g_object_set_qdata(G_OBJECT(monitor), retired_quark(), GINT_TO_POINTER(1));
        watch->retired.push_back(monitor);
    }
    watch->monitors.clear();
    if (now) {
        for (GFileMonitor* monitor : watch->retired)
            cancel_monitor(monitor);
        watch->retired.clear();
        if (watch->retire_source != 0)
            g_source_remove(watch->retire_source);
        watch->retire_source = 0;
    } else if (!watch->retired.empty() && watch->retire_source == 0) {
        watch->retire_source =
            g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, retire_slice, watch, nullptr);
    }
    watch->watched.clear();
    watch->to_watch.clear();
    watch->folders_listed = false;
    watch->listing = false;
    watch->next_row = 0;
    watch->seen.clear();
    watch->found.clear();
    watch->changed.clear();
    watch->finished.clear();
    watch->renamed.clear();
    watch->walk_again = false;
    watch->over_limit = false;
    if (watch->apply_source != 0)
        g_source_remove(watch->apply_source);
    if (watch->watch_source != 0)
        g_source_remove(watch->watch_source);
    watch->apply_source = watch->watch_source = 0;
}

} // namespace

void watch_listed_folder(GuiState* gui) {
    if (!gui->folder_watch)
        gui->folder_watch.reset(new FolderWatch);
    FolderWatch* watch = gui->folder_watch.get();
    watch->gui = gui;
    stop_watch(watch);
    if (gui->rom_dir == nullptr)
        return;
    watch->folder = gui->rom_dir;
    watch->recursive = gui->view_mode == kViewRecursive;
    watch->limit = folder_watch_limit();
    add_monitor(gui, watch, watch->folder);
    if (watch->recursive)
        watch->watch_source = g_timeout_add(kWatchDelayMs, watch_slice, gui);
}

void watch_new_folders(GuiState* gui, const std::vector<std::string>& files) {
    FolderWatch* watch = gui->folder_watch.get();
    if (watch == nullptr || !watch->recursive)
        return;
    // The rows moved while their folders were being found: they are gone through again (the
    // folders found so far stay found).
    if (watch->listing)
        watch->next_row = 0;
    for (const std::string& file : files) {
        std::string folder = file.substr(0, file.rfind(G_DIR_SEPARATOR));
        if (folder.size() > watch->folder.size() && watch->watched.count(folder) == 0 &&
            !add_monitor(gui, watch, folder))
            show_game_count(gui);
    }
}

void stop_folder_watch(GuiState* gui) {
    if (gui->folder_watch)
        stop_watch(gui->folder_watch.get());
}

void FolderWatchDeleter::operator()(FolderWatch* watch) const {
    stop_watch(watch, true);
    delete watch;
}

void release_folder_watch(GuiState* gui) {
    gui->folder_watch.reset();
}

size_t watched_folders(GuiState* gui) {
    return gui->folder_watch ? gui->folder_watch->monitors.size() : 0;
}

bool folder_watch_over_limit(GuiState* gui) {
    return gui->folder_watch && gui->folder_watch->over_limit;
}
