/*
 * Keeps the play history up to date and shows it as stars and greyed rows in the game list, as the
 * recent and favourites views, and in a details pane. A one-shot loader thread reads the history,
 * and a pool of one worker finds covers and save states. Both return results through idle
 * callbacks, which check a shared channel before touching the record, and for details a generation
 * number too. start_played creates the record and must run before history can be kept. Launches
 * and favourite marks change the store, then call save_now, which writes it and rebuilds the
 * lookup sets used for drawing.
 */
#include "library/played.h"

#include <gdk/gdkkeysyms.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "library/covers.h"
#include "library/history.h"
#include "library/identify_view.h"
#include "library/library.h"
#include "library/save_states.h"
#include "library/state_file.h"
#include "platform/prefs_path.h"
#include "settings/option_levels.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

namespace {

// A cover larger than this is refused before it is decoded: its pixels alone would take
// hundreds of megabytes.
constexpr gint64 kCoverMaxPixels = 40 * 1000 * 1000;
// Side in pixels of the square a cover is fitted into, with its proportions kept.
constexpr int kCoverSize = 200;
// Pictures of save states share this width; their height follows from the proportions of the
// stored picture.
constexpr int kStatePictureWidth = 160;
// The X key code of the D key (evdev KEY_D 32, plus 8).
constexpr guint16 kKeycodeD = 40;

// Results of the threads reach the main loop through idle callbacks that may run after the
// record is gone (the next test's, or none): they look here first.
struct Channel {
    // Cleared once, on release. The idle callbacks test it before they follow gui, which may point
    // to freed memory by then.
    std::atomic<bool> alive{true};
    // Dereferenced on the main thread alone, and only after alive was found true.
    GuiState* gui = nullptr;
    // The details asked for last: the worker skips a selection passed over meanwhile.
    std::atomic<guint64> latest{0};
};
using ChannelPtr = std::shared_ptr<Channel>;

// One save state as the pane lists it. Copying a row copies the picture pointer without taking a
// reference, so exactly one holder may release it: the job whose vector the row ends in.
struct StateRow {
    int slot = 0;
    std::string path;
    gint64 time = 0;
    GdkPixbuf* picture = nullptr; // owned
};

// What the details worker finds for one game.
struct DetailsJob {
    // A share of its own, so the channel outlives the record for as long as a job is queued or
    // running.
    ChannelPtr channel;
    // The value of PlayedState::generation when the job was made. A different current value means
    // the selection has moved on and the result is discarded.
    guint64 generation = 0;
    std::string game;
    // Copies, like the other inputs, so the worker reads neither the record nor the GUI state. The
    // system and game names stay empty for a game that is not identified.
    std::string covers_folder, system_name, game_name;
    StateNaming naming;
    GdkPixbuf* cover = nullptr; // owned
    std::vector<StateRow> states;

    // Runs on the main thread when details_ready finishes with the job. The image widgets hold
    // their own references by then, so dropping these leaves the shown pictures intact.
    ~DetailsJob() {
        if (cover != nullptr)
            g_object_unref(cover);
        for (StateRow& row : states)
            if (row.picture != nullptr)
                g_object_unref(row.picture);
    }
};

} // namespace

// The record behind GuiState::played. The main thread alone reads and writes it; the helper
// threads get copies of what they need plus the channel.
struct PlayedState {
    ChannelPtr channel;
    // The games in memory, with the pending changes that are replayed if the start-up read arrives
    // before any save has succeeded.
    HistoryStore store;
    std::string history_path;
    // Non-null from start_played until the thread is joined, by history_loaded or by the deleter,
    // whichever comes first. Setting it back to null prevents a second join.
    GThread* loader = nullptr;
    bool loaded = false;
    bool saved = false; // a save read the file again since the start

    // The run in progress.
    bool running = false;
    // The key is fixed at launch, so the play time goes to the entry that got the launch even if
    // the game is identified, and its key changes, during the run.
    std::string run_key;
    gint64 run_started = 0; // monotonic µs

    std::string covers_folder;
    // A negative value means that no position was restored.
    int pane_position = -1;
    // The paths of the recent or favourites view that are gone.
    std::unordered_set<std::string> missing;
    // The keys of the favourites, for the list's stars, and of every game kept.
    std::unordered_set<std::string> favourites;
    std::unordered_set<std::string> keys;
    // The key each path was last kept under, where that is not the path itself: a game
    // identified earlier is found before identification has looked at it again.
    std::unordered_map<std::string, std::string> key_of_path;

    // Looked up by id in start_played; a widget the interface does not define stays null, and its
    // users check for that.
    GtkWidget* paned = nullptr;
    GtkWidget* details = nullptr;
    GtkWidget* favourite_item = nullptr;
    GThreadPool* pool = nullptr;
    // Raised by each show_details that has a pane to fill. The worker cannot read it here, so the
    // same number is also stored in Channel::latest.
    guint64 generation = 0;
    bool pending = false;
    std::string shown_game;
};

namespace {

GObject* main_object(GuiState* gui, const char* id) {
    return gtk_builder_get_object(gui->main_builder, id);
}

// Returns null for an unknown id as well as for an object that is not a widget, so callers can
// skip parts the interface lacks. No reference is added.
GtkWidget* main_widget(GuiState* gui, const char* id) {
    GObject* object = main_object(gui, id);
    return object != nullptr && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

// Wall-clock microseconds, for dates kept in the history. The length of a run is measured with the
// monotonic clock instead, because this one can jump when the system time is set.
gint64 now_us() {
    return g_get_real_time();
}

// Relative paths are resolved against the current directory, and "." and ".." are removed: with
// /home/u as the current directory, "roms/../a.zip" gives "/home/u/a.zip". Symbolic links are not
// followed and the file need not exist, so a deleted game still gets the same key.
std::string absolute_path(const char* path) {
    g_autofree gchar* absolute = g_canonicalize_filename(path, nullptr);
    return absolute;
}

// Narrows game_identity to definite matches. Other statuses carry a match record too, but its
// names and hash must not be used as the game's identity.
const GameMatch* identified_match(GuiState* gui, const char* path) {
    const GameMatch* match = game_identity(gui, path);
    return match != nullptr && match->status == MatchStatus::identified ? match : nullptr;
}

// The identified game's content, which stays with it when the file is renamed or moved; else
// (not yet or no longer identified) the key the path had last, else the path.
std::string game_key(GuiState* gui, const char* path) {
    const GameMatch* match = identified_match(gui, path);
    const std::string absolute = absolute_path(path);
    // Content wins over location: two paths whose files have the same SHA-1 share one history
    // entry.
    if (match != nullptr)
        return history_key(match->sha1.c_str(), absolute.c_str());
    // At start-up the game may not have been identified yet. The path's entry from an earlier run
    // gives the content key, so its plays and star are found without waiting.
    if (gui->played != nullptr) {
        auto known = gui->played->key_of_path.find(absolute);
        if (known != gui->played->key_of_path.end())
            return known->second;
    }
    return history_key(nullptr, absolute.c_str());
}

// The keys earlier versions kept the game under, whose plays and star join its key: its
// database entry, and its path.
std::vector<std::string> old_keys(GuiState* gui, const char* path) {
    std::vector<std::string> keys;
    // The order matters to held_key, which takes the first old key that has an entry: the database
    // entry is tried before the path.
    if (const GameMatch* match = identified_match(gui, path))
        keys.push_back(history_game_key(match->system, match->game));
    keys.push_back(history_key(nullptr, absolute_path(path).c_str()));
    return keys;
}

// The key the game's history is under now: its own when it has an entry, else the first old
// key that has one (joined at its next launch or mark).
std::string held_key(GuiState* gui, const char* path) {
    std::string key = game_key(gui, path);
    const PlayedState* played = gui->played.get();
    // With no record there is nothing to search, and an existing entry under the game's own key
    // wins over older ones.
    if (played == nullptr || played->keys.count(key) > 0)
        return key;
    for (std::string& old : old_keys(gui, path))
        if (played->keys.count(old) > 0)
            return old;
    // No entry exists under any of the keys, so the caller's lookup with this one simply finds
    // nothing.
    return key;
}

// Rebuilds the three lookup tables from the store. It has to run after each change to the games,
// or the stars, held_key and game_key would answer from the old contents.
void refresh_favourites(PlayedState* played) {
    played->favourites.clear();
    played->key_of_path.clear();
    played->keys.clear();
    // The key of an empty path serves as the prefix by which path keys are recognised below.
    const std::string path_key = history_key(nullptr, "");
    for (const GameHistory& game : played->store.games) {
        played->keys.insert(game.key);
        if (game.favourite)
            played->favourites.insert(game.key);
        // Path keys are left out because game_key falls back to them anyway. If two entries name
        // the same path, the later one in the store wins.
        if (!game.path.empty() && game.key.rfind(path_key, 0) != 0)
            played->key_of_path[game.path] = game.key;
    }
}

// Writes the store, then refreshes the tables whether or not the write worked, so the screen
// follows the change in memory even when the disk refused it. Only a successful write sets saved,
// which tells history_loaded to leave the store alone.
void save_now(GuiState* gui) {
    PlayedState* played = gui->played.get();
    g_autoptr(GError) error = nullptr;
    const bool saved = save_history(&played->store, played->history_path.c_str(), &error);
    refresh_favourites(played);
    if (saved) {
        played->saved = true;
        return;
    }
    fprintf(stderr, "История игр не сохранена: %s\n", error->message);
}

// Takes Unix seconds and formats them in local time. A time GLib cannot represent gives an empty
// text rather than an error.
std::string time_text(gint64 seconds) {
    GDateTime* when = g_date_time_new_from_unix_local(seconds);
    if (when == nullptr)
        return "";
    g_autofree gchar* text = g_date_time_format(when, "%d.%m.%Y %H:%M");
    g_date_time_unref(when);
    return text != nullptr ? text : "";
}

std::string slot_text(int slot) {
    return slot == kAutoStateSlot ? std::string("Автосохранение")
                                  : "Ячейка " + std::to_string(slot);
}

void set_label(GuiState* gui, const char* id, const std::string& text) {
    if (GtkWidget* label = main_widget(gui, id))
        gtk_label_set_text(GTK_LABEL(label), text.c_str());
}

// The returned list is a copy, so destroying children while walking it is fine. The list itself
// must be freed here; the widgets belong to the container.
void clear_container(GtkWidget* box) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* l = children; l != nullptr; l = l->next)
        gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(children);
}

// --- The worker: cover and save states, read off the main thread ---

GdkPixbuf* load_cover(const std::string& path) {
    // An empty path is how a game without a cover arrives here.
    if (path.empty())
        return nullptr;
    gint width = 0, height = 0;
    // The header alone says how large it is; a picture of absurd size is never decoded.
    if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) == nullptr || width <= 0 ||
        height <= 0 || gint64(width) * height > kCoverMaxPixels)
        return nullptr;
    // The picture is fitted into the square in either direction: 400x300 becomes 200x150, and a
    // small 100x50 is enlarged to 200x100. A file that fails to decode gives null, which hides the
    // cover.
    return gdk_pixbuf_new_from_file_at_scale(path.c_str(), kCoverSize, kCoverSize, TRUE, nullptr);
}

// Has the signature GdkPixbuf requires of a destroy callback; it releases the copy made in
// state_picture.
void free_rgb(guchar* pixels, gpointer) {
    g_free(pixels);
}

// Turns the raw RGB of a save state into a pixbuf 160 pixels wide that the caller owns, or null if
// the header holds no picture.
GdkPixbuf* state_picture(const SaveStateHeader& header) {
    if (header.rgb.empty())
        return nullptr;
    // The pixbuf keeps using the buffer it is given, while the header is a local of the worker's
    // loop. The copy lives until free_rgb is called.
    guchar* pixels = static_cast<guchar*>(g_memdup2(header.rgb.data(), header.rgb.size()));
    // Three bytes per pixel without alpha or row padding, so a row takes width * 3 bytes and the
    // data must hold width * height * 3.
    GdkPixbuf* full =
        gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, FALSE, 8, int(header.width),
                                 int(header.height), int(header.width) * 3, free_rgb, nullptr);
    // Keeps the proportions: 256x224 gives 224 * 160 / 256 = 140 rows. A very flat picture, such
    // as 1000x4, would round down to 0, so at least one row is kept.
    const int height = std::max(1, int(header.height) * kStatePictureWidth / int(header.width));
    GdkPixbuf* scaled =
        gdk_pixbuf_scale_simple(full, kStatePictureWidth, height, GDK_INTERP_BILINEAR);
    g_object_unref(full);
    return scaled;
}

gboolean details_ready(gpointer data);

// Runs on the pool's thread and must not touch widgets or the record. The job passes from the
// queue to this function and then to details_ready, which deletes it.
void details_work(gpointer data, gpointer) {
    DetailsJob* job = static_cast<DetailsJob*>(data);
    // Skips selections passed over while an earlier job ran. If job 5 is working while 6 and 7 are
    // queued, latest is 7, so 6 does no disk work and 7 is carried out.
    if (job->generation != job->channel->latest.load()) {
        g_idle_add(details_ready, job); // dropped there, on the main thread
        return;
    }
    job->cover =
        load_cover(find_cover(job->covers_folder, job->system_name, job->game_name, job->game));
    const std::string md5 = emulator_game_md5(job->game.c_str());
    for (const SaveStateFile& file : find_save_states(job->naming, job->game.c_str(), md5)) {
        StateRow row;
        row.slot = file.slot;
        row.path = file.path;
        row.time = file.modified;
        SaveStateHeader header;
        // The file's modification time stands unless the header holds a save time of its own,
        // which is preferred. A file whose header cannot be read is still listed, without a
        // picture, so the user can delete it.
        if (read_state_file_header(file.path.c_str(), &header)) {
            if (header.saved_time > 0)
                row.time = header.saved_time;
            row.picture = state_picture(header);
        }
        // The vector's copy takes over the picture reference; StateRow has no destructor, so the
        // local one releases nothing.
        job->states.push_back(row);
    }
    g_idle_add(details_ready, job);
}

void show_details(GuiState* gui);

// Handler of the delete button in a state's row. After a confirmed deletion, successful or not, it
// requests the details again, so the rows come from what is on disk rather than from an assumption
// about it.
void delete_state(GtkButton* button, GuiState* gui) {
    const char* path = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "state-path"));
    const int slot = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "state-slot"));
    if (path == nullptr)
        return;
    const std::string question = slot == kAutoStateSlot
                                     ? std::string("Удалить автосохранение?")
                                     : "Удалить сохранение из ячейки " + std::to_string(slot) + "?";
    GtkWidget* ask =
        gtk_message_dialog_new(GTK_WINDOW(gui->main_window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                               GTK_BUTTONS_YES_NO, "%s", question.c_str());
    const gint answer = gtk_dialog_run(GTK_DIALOG(ask));
    gtk_widget_destroy(ask);
    // Closing the dialog or pressing Escape also gives something other than YES, so both keep the
    // file.
    if (answer != GTK_RESPONSE_YES)
        return;
    if (unlink(path) != 0) {
        // Told where the user looks: the pane keeps showing the state.
        g_autofree gchar* shown = g_filename_display_name(path);
        const int saved = errno;
        GtkWidget* dialog = gtk_message_dialog_new(
            GTK_WINDOW(gui->main_window), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
            "Сохранение не удалено: %s: %s", shown, g_strerror(saved));
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
    }
    show_details(gui);
}

// Main-thread end of a details job. The unique_ptr frees the job on each way out, and
// G_SOURCE_REMOVE makes the idle callback run once.
gboolean details_ready(gpointer data) {
    std::unique_ptr<DetailsJob> job(static_cast<DetailsJob*>(data));
    GuiState* gui = job->channel->gui;
    // The order of the tests matters: gui may be followed only once alive is known to be true. For
    // an outdated generation, pending is left as it is, because it belongs to the newer request.
    if (!job->channel->alive.load() || gui->played == nullptr ||
        job->generation != gui->played->generation)
        return G_SOURCE_REMOVE;
    PlayedState* played = gui->played.get();
    played->pending = false;
    if (GtkWidget* cover = main_widget(gui, "detailcover")) {
        // A null pixbuf clears the image, so the cover of the previous game is not kept behind the
        // hidden widget.
        gtk_image_set_from_pixbuf(GTK_IMAGE(cover), job->cover);
        if (job->cover != nullptr)
            gtk_widget_show(cover);
        else
            gtk_widget_hide(cover);
    }
    GtkWidget* box = main_widget(gui, "detailstates");
    if (box != nullptr) {
        clear_container(box);
        if (job->states.empty()) {
            GtkWidget* none = gtk_label_new("Сохранений нет");
            gtk_misc_set_alignment(GTK_MISC(none), 0, 0.5);
            gtk_box_pack_start(GTK_BOX(box), none, FALSE, FALSE, 0);
        }
        for (StateRow& state : job->states) {
            GtkWidget* row = gtk_hbox_new(FALSE, 6);
            // The name makes a row findable by its slot: slot 3 gives "state-3".
            gtk_widget_set_name(row, ("state-" + std::to_string(state.slot)).c_str());
            GtkWidget* picture =
                state.picture != nullptr
                    ? gtk_image_new_from_pixbuf(state.picture)
                    : gtk_image_new_from_stock(GTK_STOCK_MISSING_IMAGE, GTK_ICON_SIZE_DIALOG);
            gtk_box_pack_start(GTK_BOX(row), picture, FALSE, FALSE, 0);
            GtkWidget* texts = gtk_vbox_new(FALSE, 2);
            const std::string when = time_text(state.time);
            for (const std::string& text : {slot_text(state.slot), when}) {
                GtkWidget* label = gtk_label_new(text.c_str());
                gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
                gtk_box_pack_start(GTK_BOX(texts), label, FALSE, FALSE, 0);
            }
            GtkWidget* remove = gtk_button_new_with_label("Удалить");
            // The job and its strings are gone when this callback returns, so the button gets its
            // own copy of the path, freed together with the button.
            g_object_set_data_full(G_OBJECT(remove), "state-path", g_strdup(state.path.c_str()),
                                   g_free);
            // The number is stored in the pointer itself and needs no free function. Slot 0 is
            // stored as null, which reads back as 0.
            g_object_set_data(G_OBJECT(remove), "state-slot", GINT_TO_POINTER(state.slot));
            g_signal_connect(remove, "clicked", G_CALLBACK(delete_state), gui);
            // Zero scale keeps the button at its natural size at the top left; packed directly, it
            // would stretch across the column.
            GtkWidget* align = gtk_alignment_new(0, 0, 0, 0);
            gtk_container_add(GTK_CONTAINER(align), remove);
            gtk_box_pack_start(GTK_BOX(texts), align, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(row), texts, TRUE, TRUE, 0);
            gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
        }
        // New GTK widgets start hidden, so the rows built above appear with this call.
        gtk_widget_show_all(box);
    }
    return G_SOURCE_REMOVE;
}

// --- The details pane ---

const char* option_value(GuiState* gui, const char* name) {
    return gui->option_values != nullptr ? stored_value(option_record(gui), OptionKey{name})
                                         : nullptr;
}

// Fills the texts from memory at once and leaves the cover and the save states to the worker.
// Until details_ready replaces them, the previous cover and rows remain, with pending set.
void show_details(GuiState* gui) {
    PlayedState* played = gui->played.get();
    if (played == nullptr || main_widget(gui, "detailsbox") == nullptr)
        return;
    // Comes before the check for a selected game, so clearing the selection also invalidates a job
    // under way. Otherwise its cover could appear beside "Игра не выбрана".
    played->channel->latest.store(++played->generation);
    const char* game = gui->rom_path;
    played->shown_game = game != nullptr ? game : "";
    GtkWidget* cover = main_widget(gui, "detailcover");
    GtkWidget* states = main_widget(gui, "detailstates");
    if (game == nullptr) {
        for (const char* id : {"detailname", "detailsystem", "detailsize", "detailident",
                               "detaillast", "detailplays", "detailtime"})
            set_label(gui, id, "");
        set_label(gui, "detailname", "Игра не выбрана");
        if (cover != nullptr)
            gtk_widget_hide(cover);
        if (states != nullptr)
            clear_container(states);
        played->pending = false;
        return;
    }
    // Null unless the game is definitely identified; the name then falls back to the file name,
    // converted to UTF-8 for display.
    const GameMatch* match = identified_match(gui, game);
    g_autofree gchar* base = g_path_get_basename(game);
    g_autofree gchar* shown = g_filename_display_name(base);
    set_label(gui, "detailname", match != nullptr ? match->game : std::string(shown));
    // The module found by identification goes first and the one derived from the path second. It
    // is used twice: as the system label of an unidentified game, and by the worker when it looks
    // for save states.
    std::string module = identified_module(gui, game);
    if (module.empty())
        module = game_module_of(game);
    const std::string system = match != nullptr ? match->system : module;
    set_label(gui, "detailsystem",
              "Система: " + (system.empty() ? std::string("не определена") : system));
    struct stat st;
    if (stat(game, &st) == 0) {
        g_autofree gchar* size = g_format_size(guint64(st.st_size));
        set_label(gui, "detailsize", std::string("Размер: ") + size);
    } else {
        set_label(gui, "detailsize", "Файл не найден");
    }
    // Asked again without the status filter, so a game that was looked at but not identified can
    // show its own status text.
    const GameMatch* known = game_identity(gui, game);
    set_label(gui, "detailident", known != nullptr ? match_status_text(*known) : "Не опознана");
    const GameHistory* history = played_history_of(gui, game);
    // The history keeps microseconds while time_text takes seconds: 1700000000000000 becomes
    // 1700000000. Zero means the game has an entry, for example through a star, but no recorded
    // launch.
    set_label(gui, "detaillast",
              "Последний запуск: " + (history != nullptr && history->last_start > 0
                                          ? time_text(history->last_start / G_USEC_PER_SEC)
                                          : std::string("никогда")));
    set_label(gui, "detailplays",
              "Запусков: " + std::to_string(history != nullptr ? history->plays : 0));
    set_label(gui, "detailtime",
              "Время в игре: " + play_time_text(history != nullptr ? history->play_seconds : 0));

    auto job = std::make_unique<DetailsJob>();
    job->channel = played->channel;
    job->generation = played->generation;
    job->game = game;
    job->covers_folder = played->covers_folder;
    if (match != nullptr) {
        job->system_name = match->system;
        job->game_name = match->game;
    }
    job->naming.home = gui->emulator_home != nullptr ? gui->emulator_home : "";
    const char* path_state = option_value(gui, "filesys.path_state");
    const char* fname_state = option_value(gui, "filesys.fname_state");
    job->naming.path_state = path_state != nullptr ? path_state : "";
    job->naming.fname_state = fname_state != nullptr ? fname_state : "";
    job->naming.module = module;
    played->pending = true;
    // The pool takes the job over here. It must not be touched afterwards, since the main loop may
    // free it once the worker is done.
    g_thread_pool_push(played->pool, job.release(), nullptr);
}

void selection_changed(GtkTreeSelection*, GuiState* gui) {
    // The navigation's handler, connected first, has set rom_path.
    show_details(gui);
}

// --- The list's marks ---

void draw_game(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
               gpointer data) {
    // Called for each cell drawn, so it uses the sets in memory and leaves the check for missing
    // files to played_list_paths.
    GuiState* gui = static_cast<GuiState*>(data);
    g_autofree gchar* name = nullptr;
    g_autofree gchar* path = nullptr;
    gtk_tree_model_get(model, iter, 0, &name, 1, &path, -1);
    bool favourite = path != nullptr && played_is_favourite(gui, path);
    bool missing = gui->played != nullptr && gui->list_shows != kShowFolder && path != nullptr &&
                   gui->played->missing.count(path) > 0;
    g_autofree gchar* text =
        g_strconcat(favourite ? "★ " : "", name != nullptr ? name : "", nullptr);
    // One renderer draws all the rows, so both properties are set each time; a greyed row would
    // otherwise pass its look on to the next.
    g_object_set(cell, "text", text, "sensitive", missing ? FALSE : TRUE, nullptr);
}

gboolean list_tooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                      GuiState* gui) {
    // Files are checked for presence in the recent and favourites views, so the folder view has no
    // tooltip to offer.
    if (gui->played == nullptr || gui->list_shows == kShowFolder)
        return FALSE;
    GtkTreeModel* model = nullptr;
    GtkTreePath* path = nullptr;
    GtkTreeIter iter;
    // Finds the row under the pointer, or the cursor row when the tooltip was asked for by
    // keyboard. On success the tree path belongs to this function and is freed below.
    if (!gtk_tree_view_get_tooltip_context(GTK_TREE_VIEW(widget), &x, &y, keyboard, &model, &path,
                                           &iter))
        return FALSE;
    g_autofree gchar* game = nullptr;
    gtk_tree_model_get(model, &iter, 1, &game, -1);
    const bool missing = game != nullptr && gui->played->missing.count(game) > 0;
    if (missing) {
        gtk_tooltip_set_text(tooltip, "Файл не найден");
        gtk_tree_view_set_tooltip_row(GTK_TREE_VIEW(widget), tooltip, path);
    }
    gtk_tree_path_free(path);
    // TRUE tells GTK to show the tooltip; for a game that is present nothing was set, and FALSE
    // suppresses it.
    return missing;
}

void redraw_list(GuiState* gui) {
    if (gui->game_view != nullptr)
        gtk_widget_queue_draw(gui->game_view);
}

void toggle_favourite(GuiState* gui) {
    if (gui->rom_path == nullptr)
        return;
    played_set_favourite(gui, gui->rom_path, !played_is_favourite(gui, gui->rom_path));
}

gboolean list_key(GtkWidget*, GdkEventKey* event, GuiState* gui) {
    // The mask drops Caps Lock and Num Lock, which would otherwise spoil the comparison. Because
    // it tests for equality, Ctrl+Shift+D is not taken.
    const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
    // The key's place too: under another layout Ctrl+D types another letter.
    if (mods == GDK_CONTROL_MASK && (event->keyval == GDK_d || event->keyval == GDK_D ||
                                     event->hardware_keycode == kKeycodeD)) {
        toggle_favourite(gui);
        // TRUE ends the handling here, so the tree view does not see the key as well.
        return TRUE;
    }
    return FALSE;
}

// The list's context menu names what its item does to the selected game.
void menu_shown(GtkWidget*, GuiState* gui) {
    if (gui->played == nullptr || gui->played->favourite_item == nullptr)
        return;
    const bool favourite = gui->rom_path != nullptr && played_is_favourite(gui, gui->rom_path);
    gtk_menu_item_set_label(GTK_MENU_ITEM(gui->played->favourite_item),
                            favourite ? "Убрать из избранного" : "Добавить в избранное");
    gtk_widget_set_sensitive(gui->played->favourite_item, gui->rom_path != nullptr);
}

// --- The history read at start-up ---

struct LoadResult {
    // Keeps the channel alive until the idle callback has run, even if the record was released
    // meanwhile.
    ChannelPtr channel;
    std::string path; // the history file: the thread reads nothing of the record
    std::vector<GameHistory> games;
};

// Takes over the history read at start-up, on the main thread. It runs after release too, and then
// just frees the result.
gboolean history_loaded(gpointer data) {
    std::unique_ptr<LoadResult> result(static_cast<LoadResult*>(data));
    GuiState* gui = result->channel->gui;
    if (!result->channel->alive.load() || gui->played == nullptr)
        return G_SOURCE_REMOVE;
    PlayedState* played = gui->played.get();
    // The thread queued this callback as its last act, so the join returns almost at once; it is
    // still needed to release the thread.
    g_thread_join(played->loader);
    played->loader = nullptr;
    played->loaded = true;
    // A save since the start read the file anew: what it left is newer than this.
    if (!played->saved) {
        played->store.games = std::move(result->games);
        // Replays changes made before the file was in, such as a star set right after start-up
        // whose save failed. Plain replacement of the games would lose them.
        apply_history_changes(&played->store.games, played->store.pending);
        refresh_favourites(played);
    }
    // The other two views take their rows from the history, so they are refilled. The folder view
    // keeps its rows and needs only the redraw for its stars.
    if (gui->list_shows != kShowFolder)
        fill_list(nullptr, gui);
    redraw_list(gui);
    show_details(gui);
    return G_SOURCE_REMOVE;
}

gpointer load_thread(gpointer data) {
    LoadResult* result = static_cast<LoadResult*>(data);
    // Works on the copied path and the result alone, so it needs no lock while the main thread
    // uses the store.
    result->games = load_history(result->path.c_str()).games;
    g_idle_add(history_loaded, result);
    return nullptr;
}

void set_list_shows(GtkMenuItem* item, GuiState* gui, int shows) {
    // Radio menu items send "activate" to the item switched off as well as to the one switched on;
    // the first is ignored here. A null item skips the test, which lets code choose a view
    // directly.
    if (item != nullptr && !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
        return;
    if (gui->list_shows == shows)
        return;
    // Set before the refill, because played_list_paths reads it to choose between the recent games
    // and the favourites.
    gui->list_shows = shows;
    fill_list(nullptr, gui);
}

} // namespace

void on_showfoldermenu_activate(GtkMenuItem* item, GuiState* gui) {
    set_list_shows(item, gui, kShowFolder);
}

void on_showrecentmenu_activate(GtkMenuItem* item, GuiState* gui) {
    set_list_shows(item, gui, kShowRecent);
}

void on_showfavouritesmenu_activate(GtkMenuItem* item, GuiState* gui) {
    set_list_shows(item, gui, kShowFavourites);
}

void on_favouritemenuitem_activate(GtkMenuItem*, GuiState* gui) {
    toggle_favourite(gui);
}

void on_coversfolder_selection_changed(GtkFileChooser* chooser, GuiState* gui) {
    g_autofree gchar* folder = gtk_file_chooser_get_filename(chooser);
    // The chooser reports its selection even when a program set it, so an unchanged folder is
    // ignored. A null folder means nothing usable is selected, and the stored one stays.
    if (gui->played == nullptr || folder == nullptr || gui->played->covers_folder == folder)
        return;
    gui->played->covers_folder = folder;
    show_details(gui);
}

void start_played(GuiState* gui) {
    // A second call would connect the handlers twice and start another loader, so it does nothing.
    if (gui->played != nullptr)
        return;
    gui->played.reset(new PlayedState);
    PlayedState* played = gui->played.get();
    played->channel = std::make_shared<Channel>();
    played->channel->gui = gui;
    g_autofree gchar* history = history_file_path();
    played->history_path = history;
    // One thread, so jobs run one after another and a long scan delays the next instead of
    // competing with it for the disk.
    played->pool = g_thread_pool_new(details_work, nullptr, 1, FALSE, nullptr);

    // The pane beside the list: the list's scrolled window moves into its first half.
    played->paned = main_widget(gui, "gamepaned");
    played->details = main_widget(gui, "detailsscroll");
    GtkWidget* page = main_widget(gui, "vbox2");
    // The move is made only when each piece exists and the paned has no parent yet, as a widget
    // can have just one.
    if (played->paned != nullptr && played->details != nullptr && page != nullptr &&
        gui->game_scroll != nullptr && gtk_widget_get_parent(played->paned) == nullptr) {
        // The document can only fill the paned's first half: the details move to the second.
        g_object_ref(played->details);
        gtk_container_remove(GTK_CONTAINER(played->paned), played->details);
        // Removing a widget drops the container's reference, which may be the last. The extra one
        // keeps it alive until the paned has taken its own.
        g_object_ref(gui->game_scroll);
        gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(gui->game_scroll)),
                             gui->game_scroll);
        // Extra width goes to the list, which cannot be squeezed below its minimum; the details
        // keep their width and may be shrunk.
        gtk_paned_pack1(GTK_PANED(played->paned), gui->game_scroll, TRUE, FALSE);
        gtk_paned_pack2(GTK_PANED(played->paned), played->details, FALSE, TRUE);
        g_object_unref(gui->game_scroll);
        g_object_unref(played->details);
        gtk_box_pack_start(GTK_BOX(page), played->paned, TRUE, TRUE, 0);
        // pack_start appends at the end, so the paned is moved to the second position on the page.
        gtk_box_reorder_child(GTK_BOX(page), played->paned, 1);
        if (played->pane_position >= 0)
            gtk_paned_set_position(GTK_PANED(played->paned), played->pane_position);
        gtk_widget_show(played->paned);
    }
    played->favourite_item = main_widget(gui, "favouritemenuitem");
    if (GtkWidget* menu = main_widget(gui, "gamelist_menu"))
        g_signal_connect(menu, "show", G_CALLBACK(menu_shown), gui);

    // draw_game takes over the first cell of the column, adding the star and the greying at
    // drawing time, so the model keeps plain names.
    if (gui->game_column != nullptr) {
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(gui->game_column));
        if (cells != nullptr)
            gtk_tree_view_column_set_cell_data_func(
                gui->game_column, GTK_CELL_RENDERER(cells->data), draw_game, gui, nullptr);
        g_list_free(cells);
    }
    // Without this flag GTK does not send "query-tooltip" for the list.
    gtk_widget_set_has_tooltip(gui->game_view, TRUE);
    g_signal_connect(gui->game_view, "query-tooltip", G_CALLBACK(list_tooltip), gui);
    g_signal_connect(gui->game_view, "key-press-event", G_CALLBACK(list_key), gui);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->game_view)), "changed",
                     G_CALLBACK(selection_changed), gui);

    auto load = std::make_unique<LoadResult>();
    load->channel = played->channel;
    load->path = played->history_path;
    // The thread owns the result from here on. The channel and the path are filled in beforehand,
    // since it may start reading at once.
    played->loader = g_thread_new("history-load", load_thread, load.release());
    // The history is not in yet, so a selected game shows no plays at first; history_loaded calls
    // this again with the numbers.
    show_details(gui);
}

// The order is what makes this work: the channel is shut first so that waiting callbacks do
// nothing, then both threads are waited for, and the record is deleted last.
void PlayedStateDeleter::operator()(PlayedState* played) const {
    played->channel->alive.store(false);
    if (played->loader != nullptr)
        g_thread_join(played->loader);
    // Queued work is dropped, the job running is waited for; its result finds the channel shut.
    g_thread_pool_free(played->pool, TRUE, TRUE);
    delete played;
}

void release_played(GuiState* gui) {
    gui->played.reset();
}

std::vector<std::string> played_list_paths(GuiState* gui) {
    std::vector<std::string> paths;
    PlayedState* played = gui->played.get();
    if (played == nullptr)
        return paths;
    // Any view other than the recent one gets the favourites.
    std::vector<GameHistory> games = gui->list_shows == kShowRecent
                                         ? history_recent(played->store)
                                         : history_favourites(played->store);
    // Rebuilt on each call, so a file that has come back loses its greyed look. Missing games stay
    // in the returned list; they are greyed rather than dropped.
    played->missing.clear();
    for (const GameHistory& game : games) {
        if (game.path.empty())
            continue;
        paths.push_back(game.path);
        if (!g_file_test(game.path.c_str(), G_FILE_TEST_IS_REGULAR))
            played->missing.insert(game.path);
    }
    return paths;
}

bool game_file_present(GuiState* gui, const char* path) {
    // Accepts a directory as well, unlike the check for regular files in played_list_paths.
    if (g_file_test(path, G_FILE_TEST_EXISTS))
        return true;
    g_autofree gchar* shown = g_filename_display_name(path);
    GtkWidget* dialog =
        gtk_message_dialog_new(GTK_WINDOW(gui->main_window), GTK_DIALOG_DESTROY_WITH_PARENT,
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "Файл не найден: %s", shown);
    // Blocks until the dialog is closed, so the caller gets its false after the user has seen the
    // message.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return false;
}

// Records the launch and saves it right away, so it is counted even if the program does not live
// to see the end of the run.
void played_launch_started(GuiState* gui, const char* game) {
    PlayedState* played = gui->played.get();
    if (played == nullptr || game == nullptr)
        return;
    played->running = true;
    played->run_key = game_key(gui, game);
    // Monotonic, so setting the clock during play does not alter the measured time.
    played->run_started = g_get_monotonic_time();
    history_record_start(&played->store, played->run_key, absolute_path(game), now_us(),
                         old_keys(gui, game));
    save_now(gui);
}

void played_launch_ended(GuiState* gui) {
    PlayedState* played = gui->played.get();
    // An end without a recorded start is ignored, and so is a second end for the same run.
    if (played == nullptr || !played->running)
        return;
    played->running = false;
    // Whole seconds, rounded down: 90.9 s counts as 90, and a run shorter than a second adds 0.
    const gint64 seconds = (g_get_monotonic_time() - played->run_started) / G_USEC_PER_SEC;
    history_record_play_time(&played->store, played->run_key, seconds);
    save_now(gui);
    if (gui->list_shows == kShowRecent)
        fill_list(nullptr, gui);
    show_details(gui);
}

const GameHistory* played_history_of(GuiState* gui, const char* game) {
    if (gui->played == nullptr || game == nullptr)
        return nullptr;
    // Looks under the key that holds the entry now, so plays kept under an older key show before
    // they are joined to the new one. The pointer leads into the store and should not be kept
    // across a change to it.
    return history_find(gui->played->store, held_key(gui, game));
}

bool played_is_favourite(GuiState* gui, const char* game) {
    // The test for an empty set comes before held_key, because this runs for each row drawn and
    // working out a key costs far more.
    return gui->played != nullptr && game != nullptr && !gui->played->favourites.empty() &&
           gui->played->favourites.count(held_key(gui, game)) > 0;
}

void played_set_favourite(GuiState* gui, const char* game, bool favourite) {
    PlayedState* played = gui->played.get();
    if (played == nullptr || game == nullptr)
        return;
    // Writes under the game's own key rather than the held one, and passes the old keys so that
    // earlier plays and stars join it.
    history_set_favourite(&played->store, game_key(gui, game), absolute_path(game), favourite,
                          now_us(), old_keys(gui, game));
    save_now(gui);
    // The favourites view loses the row taken out of it.
    if (gui->list_shows == kShowFavourites)
        fill_list(nullptr, gui);
    redraw_list(gui);
}

const std::string& played_covers_folder(GuiState* gui) {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string none;
    return gui->played != nullptr ? gui->played->covers_folder : none;
}

void played_set_covers_folder(GuiState* gui, const char* folder) {
    if (gui->played == nullptr)
        return;
    // Stored before the chooser is set, so that the chooser's own signal finds the folder
    // unchanged and is ignored.
    gui->played->covers_folder = folder != nullptr ? folder : "";
    if (GObject* chooser = gtk_builder_get_object(gui->settings_builder, "coversfolder"))
        if (folder != nullptr && *folder != '\0')
            gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), folder);
}

int played_pane_position(GuiState* gui) {
    PlayedState* played = gui->played.get();
    if (played == nullptr || played->paned == nullptr)
        return -1;
    // Only a divider the user moved (or one restored) is kept; else the window's size decides.
    gboolean set = FALSE;
    // GTK sets this property once a position was given explicitly. Without the check, a position
    // that merely follows from the window's size would be saved as the user's choice.
    g_object_get(played->paned, "position-set", &set, nullptr);
    return set ? gtk_paned_get_position(GTK_PANED(played->paned)) : -1;
}

void played_set_pane_position(GuiState* gui, int position) {
    PlayedState* played = gui->played.get();
    // The -1 that played_pane_position gives for an untouched divider can be passed back here and
    // changes nothing.
    if (played == nullptr || position < 0)
        return;
    played->pane_position = position;
    if (played->paned != nullptr)
        gtk_paned_set_position(GTK_PANED(played->paned), position);
}

bool played_history_loaded(GuiState* gui) {
    return gui->played != nullptr && gui->played->loaded;
}

bool played_details_pending(GuiState* gui) {
    return gui->played != nullptr && gui->played->pending;
}
