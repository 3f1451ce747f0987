#include "harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "launch/log.h"
#include "library/game_entries.h"
#include "library/library.h"
#include "shell/pieces.h"

namespace {

// A file that cannot be opened reads as empty text, so a caller such as emulator_runs() then
// reports 0.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Works depth first, because rmdir() removes only empty folders. A link to a folder is unlinked
// and not entered, so what it points to stays.
void remove_tree(const std::string& path) {
    GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
    if (dir != nullptr) {
        while (const char* name = g_dir_read_name(dir)) {
            std::string child = path + "/" + name;
            if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) &&
                !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK)) {
                // Tests may leave folders unreadable; give them back before removing.
                chmod(child.c_str(), 0700);
                remove_tree(child);
            } else {
                unlink(child.c_str());
            }
        }
        g_dir_close(dir);
    }
    rmdir(path.c_str());
}

// The last argument includes text hidden by tags, so a test sees the whole buffer.
std::string buffer_text(GtkTextBuffer* buffer) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string out = text;
    g_free(text);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------

Sandbox::Sandbox() {
    gchar* dir = g_dir_make_tmp("rovena-test-XXXXXX", nullptr);
    root_ = dir;
    g_free(dir);
    g_mkdir_with_parents(emu_dir().c_str(), 0700);
    std::string standin = std::string(STANDIN_DIR) + "/mednafen";
    if (symlink(standin.c_str(), emulator().c_str()) != 0)
        ADD_FAILURE() << "sandbox set-up failed";
    const char* path = g_getenv("PATH");
    old_path_ = path ? path : "";
    // The sandbox's folder goes in front, so a search by name meets the link before any other
    // program. The old value is kept for no_emulator() and the destructor.
    g_setenv("PATH", (emu_dir() + ":" + old_path_).c_str(), TRUE);
    gchar* cwd = g_get_current_dir();
    old_cwd_ = cwd;
    g_free(cwd);
    if (chdir(root_.c_str()) != 0)
        ADD_FAILURE() << "sandbox set-up failed";
    // GLib settles these folders once for the whole process, so without this the next start-up
    // would find what an earlier test left there.
    remove_own_folders();
}

// What the front-end keeps of its own: preferences, game databases, identification cache.
void Sandbox::remove_own_folders() {
    for (const char* folder :
         {g_get_user_config_dir(), g_get_user_data_dir(), g_get_user_cache_dir()})
        remove_tree(std::string(folder) + "/rovena");
}

Sandbox::~Sandbox() {
    // The process leaves the sandbox before the folder is removed. The empty body only uses up the
    // result of chdir().
    if (chdir(old_cwd_.c_str()) != 0) {
    }
    g_setenv("PATH", old_path_.c_str(), TRUE);
    remove_tree(root_);
    remove_own_folders();
}

std::string Sandbox::config_dir() {
    return g_get_user_config_dir();
}

void Sandbox::no_emulator() {
    // Both steps are needed: the link goes from its known place, and its folder goes from PATH.
    unlink(emulator().c_str());
    g_setenv("PATH", old_path_.c_str(), TRUE);
}

void Sandbox::use_emulator(const std::string& path) {
    unlink(emulator().c_str());
    if (symlink(path.c_str(), emulator().c_str()) != 0)
        ADD_FAILURE() << "sandbox set-up failed";
}

// Replaces the whole control file, so each call has to give all the lines that are to hold.
void Sandbox::write_control(const std::string& lines) {
    write_file("emu/standin.ctl", lines);
}

void Sandbox::prepare_emulator_files() {
    std::string home = "MEDNAFEN_HOME=" + emu_dir();
    std::string command = home + " '" + emulator() + "' > '" + emu_dir() + "/stdout.txt' 2>&1";
    // Without arguments the emulator ends with 255, as every real version does.
    int status = system(command.c_str());
    // system() returns a wait status and not the exit code: on Linux an exit with 255 arrives as
    // 65280 (255 * 256), so it has to be unpacked first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 255)
        ADD_FAILURE() << "sandbox set-up failed";
    // Drops the record of this preparing run, so that emulator_runs() counts only the runs a test
    // causes.
    unlink((emu_dir() + "/standin-runs.txt").c_str());
}

// Missing parent folders are made and old content is replaced. The stream closes on return, so the
// content can be read right afterwards.
void Sandbox::write_file(const std::string& relative, const std::string& content) {
    std::string path = root_ + "/" + relative;
    gchar* parent = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(parent, 0700);
    g_free(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string Sandbox::read_file(const std::string& relative) const {
    return slurp(root_ + "/" + relative);
}

bool Sandbox::exists(const std::string& relative) const {
    return g_file_test((root_ + "/" + relative).c_str(), G_FILE_TEST_EXISTS);
}

// Rewrites the file line by line. Each line with this name is changed or dropped, duplicates
// included; a name not found is added at the end unless it was to be removed.
void Sandbox::set_cfg_line(const std::string& name, const std::string& value, bool remove,
                           const std::string& cfg) {
    std::istringstream in(read_file(cfg));
    std::string line, out;
    bool found = false;
    while (std::getline(in, line)) {
        // The space is part of the comparison, so a longer name with the same beginning is left
        // alone: for "a.b" the first four characters must be "a.b ", which "a.bc 0" does not
        // match. A line with the bare name counts too.
        if (line.compare(0, name.size() + 1, name + " ") == 0 || line == name) {
            found = true;
            if (remove)
                continue;
            line = name + " " + value;
        }
        out += line + "\n";
    }
    if (!found && !remove)
        out += name + " " + value + "\n";
    write_file(cfg, out);
}

// Counts the lines that are exactly "--- run"; with no file there are none and the result is 0.
int Sandbox::emulator_runs() const {
    std::istringstream in(read_file("emu/standin-runs.txt"));
    std::string line;
    int runs = 0;
    while (std::getline(in, line))
        runs += line == "--- run";
    return runs;
}

// Each line is taken as one argument, so an argument holding a line break would come back as two.
std::vector<std::string> Sandbox::last_arguments() const {
    std::istringstream in(read_file("emu/standin-args.txt"));
    std::vector<std::string> args;
    std::string line;
    while (std::getline(in, line))
        args.push_back(line);
    return args;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The answerers alive, so that a dialog none of them expects can be told apart.
std::vector<DialogAnswerer*>& live_answerers() {
    static std::vector<DialogAnswerer*> answerers;
    return answerers;
}

// A dialog at start-up that no answerer expects would wait for a user who never comes: it
// fails the test at once, naming its text, and is closed so that start-up goes on.
gboolean close_unexpected_dialog(gpointer) {
    // An answerer with steps left may be waiting for this very dialog, so the watcher holds back
    // until every live one is done.
    for (DialogAnswerer* answerer : live_answerers())
        if (!answerer->done())
            return G_SOURCE_CONTINUE;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l != nullptr; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (!GTK_IS_DIALOG(w) || !gtk_widget_get_mapped(w) ||
            !gtk_window_get_modal(GTK_WINDOW(w)) ||
            g_object_get_data(G_OBJECT(w), "harness-answered") != nullptr)
            continue;
        // The mark keeps the next tick from reporting the same dialog again while it is still
        // closing.
        g_object_set_data(G_OBJECT(w), "harness-answered", GINT_TO_POINTER(1));
        std::string text;
        if (GTK_IS_MESSAGE_DIALOG(w)) {
            gchar* message = nullptr;
            g_object_get(w, "text", &message, nullptr);
            text = message != nullptr ? message : "";
            g_free(message);
        } else {
            const char* title = gtk_window_get_title(GTK_WINDOW(w));
            text = title != nullptr ? title : "";
        }
        ADD_FAILURE() << "unexpected dialog at start-up: " << text;
        gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_DELETE_EVENT);
        // One dialog per tick: the response can run handlers that destroy other windows, and the
        // list holds no references to them.
        break;
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
}

} // namespace

App::App(const UiDocuments& docs) {
    static char name[] = "rovena";
    static char* argv_storage[] = {name, nullptr};
    int argc = 1;
    char** argv = argv_storage;
    // The constructor is blocked while start_up() waits on a dialog, so only a timer run by the
    // nested loop can step in. It is removed right after, so later dialogs are left to the
    // answerers.
    guint watcher = g_timeout_add(50, close_unexpected_dialog, nullptr);
    status_ = start_up(&gui_, &argc, &argv, docs);
    g_source_remove(watcher);
    // A remembered folder is walked on its own thread; the tests look at the list it fills.
    if (status_ == 0)
        wait_for_walk(&gui_);
}

App::~App() {
    if (released_)
        return;
    // GTK holds its own reference to a top-level window, so letting go of the builder would not
    // close it. The windows therefore go before the state is released.
    for (GtkWidget* window : {gui_.main_window, gui_.prefs_dialog, gui_.input_dialog})
        if (window != nullptr && gui_.main_builder != nullptr)
            gtk_widget_destroy(window);
    release_state(&gui_);
    flush_events();
}

// Presenting a window does not map it at once, so the loop runs until it is mapped. A timeout is
// not reported here.
void App::show() {
    present_main_window(&gui_);
    run_until([this] { return gtk_widget_get_mapped(gui_.main_window); });
}

int App::quit() {
    // Releasing the builders may take the dialogs with them; watch which windows survive.
    GtkWidget* windows[] = {gui_.main_window, gui_.prefs_dialog, gui_.input_dialog};
    // GObject sets a slot to null when its window goes. The loop variable is a reference because
    // the address of the array element itself is registered.
    for (GtkWidget*& window : windows)
        if (window != nullptr)
            g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    // Queued as an idle call so that it runs inside the loop started below; ending a loop that has
    // not started would have no effect. The leading :: picks the program's quit() over this
    // method.
    g_idle_add(
        [](gpointer data) -> gboolean {
            GuiState* gui = static_cast<GuiState*>(data);
            ::quit(nullptr, gui);
            return G_SOURCE_REMOVE;
        },
        &gui_);
    // A quit that leaves the loop running would hang the test: end the loop and say so.
    bool stuck = false;
    guint guard = g_timeout_add(
        10000,
        [](gpointer data) -> gboolean {
            *static_cast<bool*>(data) = true;
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        &stuck);
    const int status = run_main_loop();
    // A guard that has fired has already removed itself. Removing it again would make GLib log a
    // critical message, which is fatal in these tests.
    if (!stuck)
        g_source_remove(guard);
    released_ = true;
    for (GtkWidget*& window : windows)
        if (window != nullptr) {
            // The array ends with this function, so GObject must forget the slot's address before
            // that.
            g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
            gtk_widget_destroy(window);
        }
    flush_events();
    if (stuck) {
        ADD_FAILURE() << "quit did not end the main loop";
        return -1;
    }
    return status;
}

// A part of the window not shown yet is built when a test asks for one of its widgets, as
// showing it would.
GtkWidget* App::main_widget(const char* id) const {
    GuiState* gui = const_cast<GuiState*>(&gui_);
    return GTK_WIDGET(ui_object(gui, gui->main_builder, id));
}
GtkWidget* App::system_widget(const char* id) const {
    GuiState* gui = const_cast<GuiState*>(&gui_);
    return GTK_WIDGET(ui_object(gui, gui->system_builder, id));
}
GtkWidget* App::settings_widget(const char* id) const {
    GuiState* gui = const_cast<GuiState*>(&gui_);
    return GTK_WIDGET(ui_object(gui, gui->settings_builder, id));
}

// Returns null for an unknown key. The string still belongs to the table, so read it before
// anything changes the option.
const char* App::value(const char* key) const {
    return static_cast<const char*>(g_hash_table_lookup(gui_.option_values, key));
}

bool App::changed(const char* full_name) const {
    return g_hash_table_contains(gui_.changed_options, full_name);
}

std::vector<std::string> App::changed_list() const {
    std::vector<std::string> names;
    GHashTableIter iter;
    gpointer key;
    g_hash_table_iter_init(&iter, gui_.changed_options);
    while (g_hash_table_iter_next(&iter, &key, nullptr))
        names.push_back(static_cast<const char*>(key));
    // A hash table has no fixed order; sorting lets tests compare the list with a literal one.
    std::sort(names.begin(), names.end());
    return names;
}

std::string App::frontend_log() const {
    return buffer_text(gui_.frontend_log);
}
std::string App::emulator_log() const {
    return buffer_text(gui_.emulator_log);
}

std::string App::status_text(const char* statusbar_id) const {
    // A status bar shows its top message in its label.
    GtkStatusbar* bar = GTK_STATUSBAR(main_widget(statusbar_id));
    // Despite its name this is the box that holds the label, so its children are searched. Without
    // a label the text is empty.
    GtkWidget* label = gtk_statusbar_get_message_area(bar);
    GList* children = gtk_container_get_children(GTK_CONTAINER(label));
    std::string text;
    for (GList* l = children; l; l = l->next)
        if (GTK_IS_LABEL(l->data))
            text = gtk_label_get_text(GTK_LABEL(l->data));
    g_list_free(children);
    return text;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The first row of a list whose column holds `text`.
bool find_row(GtkTreeModel* model, int column, const std::string& text, GtkTreeIter* iter) {
    // The iterator is usable only after a true result, as running past the last row leaves it
    // invalid. The column must hold strings, since each value is a copy freed here.
    for (gboolean ok = gtk_tree_model_get_iter_first(model, iter); ok;
         ok = gtk_tree_model_iter_next(model, iter)) {
        gchar* row = nullptr;
        gtk_tree_model_get(model, iter, column, &row, -1);
        bool match = row != nullptr && text == row;
        g_free(row);
        if (match)
            return true;
    }
    return false;
}

} // namespace

// The answerer is made before App because the error dialog opens inside the constructor. It has a
// single step, so a second dialog is reported by the start-up watcher. Standard output is captured
// only while App is constructed.
FailedStart start_closing_errors(const UiDocuments& docs) {
    FailedStart result;
    DialogAnswerer user;
    user.respond(GTK_RESPONSE_CLOSE);
    testing::internal::CaptureStdout();
    App app(docs);
    result.out = testing::internal::GetCapturedStdout();
    result.status = app.status();
    result.dialogs = user.texts();
    result.window_shown =
        app.gui()->main_window != nullptr && gtk_widget_get_visible(app.gui()->main_window);
    return result;
}

// Looks for the id in column 1. When no row has it, the selection is left as it was.
bool select_system(App& app, const std::string& id) {
    GtkTreeView* view = GTK_TREE_VIEW(app.gui()->system_view);
    GtkTreeIter iter;
    if (!find_row(gtk_tree_view_get_model(view), 1, id, &iter))
        return false;
    // Selecting the selected row again emits nothing: unselect first, as a click on another
    // row and back would.
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(view));
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &iter);
    return true;
}

bool choose_combo_row(GtkWidget* combo, const std::string& text) {
    GtkTreeIter iter;
    if (!find_row(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), 0, text, &iter))
        return false;
    gtk_combo_box_set_active_iter(GTK_COMBO_BOX(combo), &iter);
    return true;
}

std::vector<std::string> text_column(GtkTreeModel* model, int column, const char* absent) {
    std::vector<std::string> out;
    GtkTreeIter iter;
    // A null model gives an empty list. A null cell gives `absent`, so that positions in the
    // result still match the rows.
    for (bool more = model && gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, column, &text, -1);
        out.push_back(text ? text : absent);
        g_free(text);
    }
    return out;
}

// show_game_rows() chooses the first game of a new list, so with a single row the given path
// becomes the chosen game.
void list_and_select_game(GuiState* gui, const std::string& path) {
    GameRows rows;
    rows.add_path(path.c_str());
    show_game_rows(gui, std::move(rows));
}

// For {"-x", "1"}, asking for "-x" gives "1", while asking for "1" gives "(absent)", as does a
// name that is not there.
std::string argument_after(const std::vector<std::string>& args, const std::string& name) {
    auto at = std::find(args.begin(), args.end(), name);
    return at != args.end() && at + 1 != args.end() ? *(at + 1) : std::string("(absent)");
}

std::vector<GtkWidget*> children_of(GtkWidget* container) {
    std::vector<GtkWidget*> out;
    GList* list = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* l = list; l != nullptr; l = l->next)
        out.push_back(GTK_WIDGET(l->data));
    g_list_free(list);
    return out;
}

std::string piece_text(const char* name) {
    g_autoptr(GBytes) bytes = embedded_piece(name);
    if (bytes == nullptr)
        return {};
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The size is passed because GBytes need not end in a zero byte.
    return std::string(data, size);
}

void select_game_row(GuiState* gui, int row) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->game_view)),
                                   path);
    gtk_tree_path_free(path);
}

// Loads a document together with the pieces that fill its slots, so that widgets otherwise built
// on demand are all there. Null means some part failed to load; otherwise the caller owns the
// builder and ends it with free_document().
GtkBuilder* load_whole_document(bool main) {
    const UiDocuments docs = embedded_documents();
    GtkBuilder* builder = gtk_builder_new();
    bool built =
        gtk_builder_add_from_string(builder, main ? docs.main : docs.system, -1, nullptr) != 0;
    for (const char* const* piece = piece_names(); built && *piece != nullptr; ++piece) {
        // The closing quote is part of the search, so a piece named "log" does not match a slot
        // named "slot-logs".
        const std::string slot = std::string("id=\"slot-") + *piece + "\"";
        const bool in_main = strstr(docs.main, slot.c_str()) != nullptr;
        const bool in_settings = strstr(docs.settings, slot.c_str()) != nullptr;
        // The main document takes the pieces it has a slot for. The system document takes those
        // with a slot in neither the main nor the settings document.
        if (main ? in_main : !in_main && !in_settings)
            built =
                gtk_builder_add_from_string(builder, piece_text(*piece).c_str(), -1, nullptr) != 0;
    }
    if (!built) {
        free_document(builder);
        return nullptr;
    }
    return builder;
}

// The builder's references keep the listed objects alive while the windows are destroyed, so it is
// released last.
void free_document(GtkBuilder* builder) {
    GSList* objects = gtk_builder_get_objects(builder);
    for (GSList* l = objects; l != nullptr; l = l->next)
        if (GTK_IS_WINDOW(l->data))
            gtk_widget_destroy(GTK_WIDGET(l->data));
    g_slist_free(objects);
    g_object_unref(builder);
}

// The condition is tested first, so one that already holds returns without running the loop. The
// clock counts microseconds: a timeout of 5000 ms adds 5000000. Iterations do not block, so the
// deadline is noticed even when no event comes.
bool run_until(const std::function<bool()>& condition, int timeout_ms) {
    gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    while (!condition()) {
        if (g_get_monotonic_time() > deadline)
            return false;
        if (!gtk_main_iteration_do(FALSE))
            g_usleep(1000);
    }
    return true;
}

bool wait_for_walk(GuiState* gui, int timeout_ms) {
    return run_until([gui] { return !folder_walk_running(gui); }, timeout_ms);
}

void flush_events() {
    // The limit ends the loop even if some source is always ready. Timers not yet due are not
    // waited for.
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i)
        gtk_main_iteration_do(FALSE);
}

DialogAnswerer::DialogAnswerer() {
    // The timer holds the object's address, so the answerer must stay in place while it lives, and
    // the destructor must remove the timer.
    source_ = g_timeout_add(20, &DialogAnswerer::tick, this);
    live_answerers().push_back(this);
}

DialogAnswerer::~DialogAnswerer() {
    if (source_ != 0)
        g_source_remove(source_);
    auto& live = live_answerers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Steps are used in the order added, one for each dialog.
DialogAnswerer& DialogAnswerer::then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

DialogAnswerer& DialogAnswerer::respond(int response) {
    return then([response](GtkDialog* dialog) { gtk_dialog_response(dialog, response); });
}

DialogAnswerer& DialogAnswerer::close() {
    return then([](GtkDialog* dialog) {
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        // Freeing the event also drops a reference to its window, so one is taken here for it to
        // drop.
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(dialog))));
        event->any.send_event = TRUE;
        gtk_main_do_event(event);
        gdk_event_free(event);
    });
}

// Works in two stages: this step only points the chooser at the path, and poll() accepts once the
// chooser reports exactly that path. It must therefore be written as the chooser gives it:
// "/x/games/" would never equal "/x/games".
DialogAnswerer& DialogAnswerer::choose(const std::string& path) {
    return then([this, path](GtkDialog* dialog) {
        pending_chooser_ = GTK_WIDGET(dialog);
        pending_path_ = path;
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER)
            gtk_file_chooser_set_current_folder(chooser, path.c_str());
        else
            gtk_file_chooser_set_filename(chooser, path.c_str());
    });
}

gboolean DialogAnswerer::tick(gpointer self) {
    static_cast<DialogAnswerer*>(self)->poll();
    return G_SOURCE_CONTINUE;
}

bool DialogAnswerer::poll() {
    // A chooser selects its file once its folder has loaded; answer then.
    if (pending_chooser_ != nullptr) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending_chooser_);
        gchar* name = gtk_file_chooser_get_filename(chooser);
        bool ready = name != nullptr && pending_path_ == name;
        g_free(name);
        if (!ready)
            return false;
        GtkWidget* dialog = pending_chooser_;
        // Cleared before responding, because a handler may run a nested loop in which the timer
        // calls poll() again.
        pending_chooser_ = nullptr;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        return true;
    }
    if (next_ >= steps_.size())
        return false;
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* l = windows; l && !found; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (!GTK_IS_DIALOG(w) || !gtk_widget_get_mapped(w) || !gtk_window_get_modal(GTK_WINDOW(w)))
            continue;
        if (g_object_get_data(G_OBJECT(w), "harness-answered") != nullptr)
            continue;
        found = w;
    }
    g_list_free(windows);
    if (found == nullptr)
        return false;
    // A dialog can stay mapped after its answer; without the mark the next tick would spend the
    // next step on it. The mark stays with the object, so the same dialog shown again is passed
    // over.
    g_object_set_data(G_OBJECT(found), "harness-answered", GINT_TO_POINTER(1));
    if (GTK_IS_MESSAGE_DIALOG(found)) {
        gchar* text = nullptr;
        g_object_get(found, "text", &text, nullptr);
        // Only message dialogs add a text, while each answered dialog adds a title. After a
        // chooser and then a message, texts_[0] belongs to titles_[1].
        texts_.push_back(text ? text : "");
        g_free(text);
    }
    const char* title = gtk_window_get_title(GTK_WINDOW(found));
    titles_.push_back(title ? title : "");
    ++answered_;
    // The text and title are recorded first because the step may destroy the dialog. next_ moves
    // on before the step runs, so a nested poll() takes the following step and not this one again.
    steps_[next_++](GTK_DIALOG(found));
    return true;
}
