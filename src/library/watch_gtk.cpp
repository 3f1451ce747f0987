// The listed folder, watched: files added, removed or renamed show in the list by themselves.
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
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
// made a little after the list is shown, not while the view is still taking its rows.
constexpr gint64 kSliceMicroseconds = 8000;
constexpr guint kWatchDelayMs = 500;

} // namespace

struct FolderWatch {
    std::string folder;
    bool recursive = false;
    std::vector<GFileMonitor*> monitors;
    std::unordered_set<std::string> watched;
    std::vector<std::string> to_watch; // folders still to get a monitor
    bool folders_listed = false;       // to_watch holds the listed folders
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

void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data);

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

void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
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

std::vector<std::string> listed_folders(GuiState* gui, const std::string& root);

gboolean watch_slice(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    FolderWatch* watch = gui->folder_watch.get();
    if (!watch->folders_listed) {
        // The timeout that waited after the fill hands over to slices of the idle loop.
        watch->folders_listed = true;
        // Popped from the back: the shallowest first.
        watch->to_watch = listed_folders(gui, watch->folder);
        watch->watch_source = watch->to_watch.empty() ? 0
                                                      : g_idle_add_full(G_PRIORITY_DEFAULT_IDLE,
                                                                        watch_slice, gui, nullptr);
        return G_SOURCE_REMOVE;
    }
    gint64 deadline = g_get_monotonic_time() + kSliceMicroseconds;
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

void stop_watch(FolderWatch* watch) {
    for (GFileMonitor* monitor : watch->monitors) {
        g_signal_handlers_disconnect_matched(monitor, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(on_changed), nullptr);
        g_file_monitor_cancel(monitor);
        g_object_unref(monitor);
    }
    watch->monitors.clear();
    watch->watched.clear();
    watch->to_watch.clear();
    watch->folders_listed = false;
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

// The folders below `root` that hold listed rows, and those between them and `root`.
std::vector<std::string> listed_folders(GuiState* gui, const std::string& root) {
    std::unordered_set<std::string_view> seen;
    std::vector<std::string> folders;
    for (const GameRow& row : game_model_rows(gui->game_store)) {
        std::string_view path(row.entry + row.name_length + 1);
        for (;;) {
            size_t slash = path.rfind(G_DIR_SEPARATOR);
            if (slash == std::string_view::npos || slash <= root.size())
                break;
            path = path.substr(0, slash);
            if (!seen.insert(path).second)
                break;
            folders.emplace_back(path);
        }
    }
    // Shallow folders first: with too many to watch, those nearest the root are.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), G_DIR_SEPARATOR) >
               std::count(b.begin(), b.end(), G_DIR_SEPARATOR);
    });
    return folders;
}

} // namespace

void watch_listed_folder(GuiState* gui) {
    if (!gui->folder_watch)
        gui->folder_watch.reset(new FolderWatch);
    FolderWatch* watch = gui->folder_watch.get();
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
    stop_watch(watch);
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
