// Test harness for the front-end on real widgets: a sandbox folder with the stand-in emulator,
// the real start-up run in this process, main-loop waits, and modal dialogs answered as a user
// would answer them. GTK warnings and criticals are fatal in this program (see gui_main.cpp).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/gui_state.h"
#include "shell/startup.h"

// A temporary folder:
//   <root>/emu/mednafen        a link to the stand-in emulator (unless no_emulator())
//   <root>/emu/standin.ctl     what the stand-in is told (write_control)
// PATH starts with <root>/emu while the sandbox lives; the current folder is <root>.
// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME are one folder each for the whole test
// program (GLib reads them once); their "rovena" folders are emptied by every new sandbox.
// config_dir() names the first.
class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return root_; }
    std::string emu_dir() const { return root_ + "/emu"; }
    std::string emulator() const { return emu_dir() + "/mednafen"; }
    static std::string config_dir(); // $XDG_CONFIG_HOME
    std::string prefs_file() const { return config_dir() + "/rovena/rovena.ini"; }

    void no_emulator();                           // removes the link, and PATH's folder
    void use_emulator(const std::string& path);   // the link names this executable instead
    void write_control(const std::string& lines); // standin.ctl, "key=value" lines
    // Runs the stand-in once without arguments, as a first start would, so that its
    // "stdout.txt" and "mednafen-09x.cfg" exist before the front-end starts.
    void prepare_emulator_files();
    void write_file(const std::string& relative, const std::string& content);
    std::string read_file(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Changes one option line of the emulator's configuration, adding it when it is not there;
    // `remove` drops it instead. `cfg` is the file, relative to the root.
    void set_cfg_line(const std::string& name, const std::string& value, bool remove = false,
                      const std::string& cfg = "emu/mednafen-09x.cfg");
    // How many times the stand-in ran, and the arguments of its last run.
    int emulator_runs() const;
    std::vector<std::string> last_arguments() const;

  private:
    static void remove_own_folders();
    std::string root_;
    std::string old_path_;
    std::string old_cwd_;
};

// The front-end, started in this process by the real start-up.
class App {
  public:
    explicit App(const UiDocuments& docs = embedded_documents());
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    int status() const { return status_; } // 0 when start-up succeeded
    GuiState* gui() { return &gui_; }
    void show(); // shows the main window as the program does before its main loop
    // Runs the quit handler inside the program's main loop, as the menu item would; returns the
    // exit status the program would end with (-1, and a failure, when the loop did not end).
    int quit();
    GtkWidget* main_widget(const char* id) const;
    GtkWidget* system_widget(const char* id) const;
    GtkWidget* settings_widget(const char* id) const;
    // Value text of an option in option_values (key without "-"), or nullptr.
    const char* value(const char* key) const;
    bool changed(const char* full_name) const;
    std::vector<std::string> changed_list() const; // sorted
    std::string frontend_log() const;
    std::string emulator_log() const;
    std::string status_text(const char* statusbar_id) const;

  private:
    GuiState gui_;
    int status_ = -1;
    bool released_ = false;
};

// A start-up that is expected to fail: the user closes each error dialog that opens.
struct FailedStart {
    int status = -1;
    std::vector<std::string> dialogs; // the texts of the dialogs, in order
    std::string out;                  // what went to standard output
    bool window_shown = false;
};
FailedStart start_closing_errors(const UiDocuments& docs = embedded_documents());

// Selects the row of the systems list whose id (column 1) is `id`, as a click on it does; false
// when that system is not shown. Selecting the selected row again reselects it.
bool select_system(App& app, const std::string& id);
// Makes the combo row whose column-0 text is `text` active, as picking it from the popup does;
// false when there is none.
bool choose_combo_row(GtkWidget* combo, const std::string& text);
// The texts of one column of a list, row by row; `absent` stands for a row without one.
std::vector<std::string> text_column(GtkTreeModel* model, int column,
                                     const char* absent = "(none)");

// The argument that follows the first `name` in a command line's arguments; "(absent)" when
// `name` is not there or ends them.
std::string argument_after(const std::vector<std::string>& args, const std::string& name);
// The children of a container, in order.
std::vector<GtkWidget*> children_of(GtkWidget* container);

// Drops a builder that loaded a document of its own, with the windows it made: the builder
// does not own its top-level windows, GTK does.
void free_document(GtkBuilder* builder);
// A new builder holding the whole embedded main or system document: the document and every
// part of it built later. nullptr when a text fails to build.
GtkBuilder* load_whole_document(bool main);
// The text of a part built later (shell/pieces.h), "" for none.
std::string piece_text(const char* name);

// Selects row `row` of the game list as a click would.
void select_game_row(GuiState* gui, int row);

// Makes the game list hold just the game of `path`, selected as after a refill.
void list_and_select_game(GuiState* gui, const std::string& path);

// Runs the main loop until the condition holds or the time is up; returns the condition.
bool run_until(const std::function<bool()>& condition, int timeout_ms = 5000);
// Runs the main loop until no folder walk of the game list is running and its result is shown.
bool wait_for_walk(GuiState* gui, int timeout_ms = 5000);
// Lets pending events and idle handlers run.
void flush_events();

// Answers the modal dialogs that open, one plan step per dialog, in order. Each step sees the
// dialog and decides what the user does with it. The text of every message dialog met is kept.
class DialogAnswerer {
  public:
    using Step = std::function<void(GtkDialog*)>;
    DialogAnswerer();
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    DialogAnswerer& then(Step step);
    DialogAnswerer& respond(int response);           // presses the button of this response
    DialogAnswerer& close();                         // closes the window (delete-event)
    DialogAnswerer& choose(const std::string& path); // file chooser: picks the path, "Open"
    DialogAnswerer& cancel() { return respond(GTK_RESPONSE_CANCEL); }

    const std::vector<std::string>& texts() const { return texts_; }   // message texts
    const std::vector<std::string>& titles() const { return titles_; } // window titles
    int answered() const { return answered_; }
    bool done() const { return next_ == steps_.size(); }

  private:
    static gboolean tick(gpointer self);
    bool poll();

    std::vector<Step> steps_;
    size_t next_ = 0;
    int answered_ = 0;
    std::vector<std::string> texts_;
    std::vector<std::string> titles_;
    guint source_ = 0;
    GtkWidget* pending_chooser_ = nullptr;
    std::string pending_path_;
};
