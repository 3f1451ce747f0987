#include "launch/launch.h"

#include <csignal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launch/emulator_output.h"
#include "launch/log.h"
#include "library/identify_view.h"
#include "library/played.h"
#include "platform/emulator_files.h"
#include "settings/firmware_marks.h"
#include "settings/known_options.h"
#include "settings/levels.h"
#include "settings/option_record.h"
#include "settings/value_text.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

namespace {

// The running emulator: its process, the watch of its end, and a requested stop. Tied to the
// main window, so that its sources can never call back into a record that has been released.
struct EmulatorRun {
    GPid pid = 0;
    guint watch = 0;
    guint kill_timer = 0;
    bool stop_requested = false;
};

const char kRunKey[] = "rovena-emulator-run";

// A stopped emulator that has not ended after SIGTERM by then is killed.
constexpr guint kStopGraceMs = 3000;
// The game of the running emulator, which the explanation of its error needs: the selection
// may have moved meanwhile.
const char kGameKey[] = "rovena-launched-game";

// More output than this is not shown whole: the log would take ages to lay it out.
constexpr gsize kOutputLimit = 2 * 1024 * 1024;

const char kDefaultError[] = "Ошибка Mednafen: Смотрите stdout.txt для подробностей.";

GtkWidget* main_widget(GuiState* gui, const char* id) {
    GObject* object = gtk_builder_get_object(gui->main_builder, id);
    return object != nullptr && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

void set_launch_buttons_sensitive(GuiState* gui, bool sensitive) {
    for (GtkWidget* button :
         {gui->play_button, main_widget(gui, "inputbutton"), main_widget(gui, "keyinputbutton")})
        if (button != nullptr)
            gtk_widget_set_sensitive(button, sensitive);
    // The stop button is there only while the emulator runs.
    if (GtkWidget* stop = main_widget(gui, "stopbutton"))
        gtk_widget_set_visible(stop, !sensitive);
    if (GtkWidget* item = main_widget(gui, "stopmenuitem"))
        gtk_widget_set_sensitive(item, !sensitive);
}

void free_run(gpointer data) {
    std::unique_ptr<EmulatorRun> run(static_cast<EmulatorRun*>(data));
    if (run->watch != 0)
        g_source_remove(run->watch);
    if (run->kill_timer != 0)
        g_source_remove(run->kill_timer);
}

EmulatorRun* current_run(GuiState* gui) {
    if (gui->main_window == nullptr)
        return nullptr;
    return static_cast<EmulatorRun*>(g_object_get_data(G_OBJECT(gui->main_window), kRunKey));
}

gboolean kill_stopped_emulator(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    EmulatorRun* run = current_run(gui);
    if (run == nullptr)
        return G_SOURCE_REMOVE;
    run->kill_timer = 0;
    kill(run->pid, SIGKILL);
    print_log("Mednafen не завершился за 3 секунды: отправлен сигнал SIGKILL.\n", kFrontendLog,
              gui);
    return G_SOURCE_REMOVE;
}

void show_launch_failure(GuiState* gui, const char* reason) {
    g_autofree gchar* shown = g_utf8_make_valid(reason, -1);
    g_autofree gchar* text = g_strdup_printf("Выполнение mednafen не удалось: %s", shown);
    g_autofree gchar* line = g_strconcat(text, "\n", nullptr);
    print_log(line, kFrontendLog, gui);
    GtkWidget* dialog =
        gtk_message_dialog_new(GTK_WINDOW(gui->main_window), GTK_DIALOG_DESTROY_WITH_PARENT,
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

// The option name a widget of the main document is bound to (its id as a fallback).
gchar* bound_name(GuiState* gui, const char* id) {
    GtkWidget* widget = main_widget(gui, id);
    const char* cname = widget != nullptr
                            ? static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "cname"))
                            : nullptr;
    return g_strdup(cname != nullptr ? cname : id);
}

void read_output(GuiState* gui) {
    if (gui->emulator_home == nullptr)
        return;
    g_autofree gchar* path = emulator_folder_file(gui->emulator_home, "stdout.txt");
    bool truncated = false;
    g_autofree gchar* text = read_emulator_output(path, kOutputLimit, &truncated);
    if (text == nullptr)
        return;
    if (truncated)
        print_log("…\n", kEmulatorLog, gui);
    print_log(text, kEmulatorLog, gui);
    if (g_autofree gchar* line = emulator_error_line(text)) {
        // The dialog shows UTF-8 only; the emulator may print anything.
        g_autofree gchar* shown = g_utf8_make_valid(line, -1);
        const char* game =
            static_cast<const char*>(g_object_get_data(G_OBJECT(gui->main_window), kGameKey));
        const char* firmware = stored_value(option_record(gui), OptionKey{"filesys.path_firmware"});
        const std::string folder =
            emulator_folder_setting(gui->emulator_home, firmware, "firmware");
        // The emulator's own line stays first; what it means follows on a line of its own.
        const std::string meaning = explain_emulator_error(line, game, folder.c_str());
        replace_string(gui->error_text,
                       g_strconcat("Ошибка Mednafen: ", shown, meaning.empty() ? "" : "\n",
                                   meaning.c_str(), nullptr));
    }
}

// `detail`, when given, is shown under the text.
void show_emulator_error(GuiState* gui, const char* text, const char* detail) {
    GtkWidget* dialog =
        gtk_message_dialog_new(GTK_WINDOW(gui->main_window), GTK_DIALOG_DESTROY_WITH_PARENT,
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text);
    if (detail != nullptr)
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

// A changed option the emulator lacks can still come from a captured binding of a control it
// does not have; the user learns why it has no effect.
void log_unknown_options(GuiState* gui) {
    for (const char* name : changed_option_names(option_record(gui))) {
        if (emulator_knows(gui->emulator_options, name))
            continue;
        g_autofree gchar* shown = g_utf8_make_valid(name, -1);
        g_autofree gchar* line = g_strconcat(
            "Настройка ", shown, " не передаётся: эта версия Mednafen её не знает.\n", nullptr);
        print_log(line, kFrontendLog, gui);
    }
}

// The emulator refuses a game whose override file holds one line it cannot read, and hangs on
// a FIFO in their place: the user learns it before the window fails to open.
void log_level_faults(GuiState* gui, const char* game) {
    for (const std::string& path : game_level_files(gui, game)) {
        g_autofree gchar* where = g_filename_display_name(path.c_str());
        LevelRead read = read_level_file(path);
        if (read.state == LevelFileState::not_file) {
            g_autofree gchar* line = g_strdup_printf(
                "Файл %s — не обычный файл: эмулятор может зависнуть на нём, не открыв окна.\n",
                where);
            print_log(line, kFrontendLog, gui);
            continue;
        }
        for (const LevelLine& line : read.file.lines) {
            LineFault fault = line_fault(line, option_value_kind(gui, line.name));
            if (fault == LineFault::none)
                continue;
            g_autofree gchar* text =
                g_strdup_printf("Строка %d файла %s: %s. С такой строкой эмулятор не запустит "
                                "игру.\n",
                                line.number, where, line_fault_text(fault));
            print_log(text, kFrontendLog, gui);
        }
    }
}

} // namespace

OverrideContext override_context(GuiState* gui, const char* game) {
    OverrideContext context;
    if (gui->emulator_home == nullptr)
        return context;
    context.home = gui->emulator_home;
    const char* pgconfig = stored_value(option_record(gui), OptionKey{"filesys.path_pgconfig"});
    context.pgconfig = emulator_folder_setting(context.home, pgconfig, "pgconfig");
    if (game != nullptr) {
        context.game_path = game;
        // The emulator reads the module file of the module that loads the game, whatever
        // system the window shows.
        context.game_module = game_module_of(game);
        // A CD image or a shared extension says nothing; an identified game's system does.
        if (context.game_module.empty())
            context.game_module = identified_module(gui, game);
    }
    return context;
}

std::vector<std::pair<std::string, std::string>> command_overrides(GuiState* gui,
                                                                   const LaunchCommand& command) {
    OverrideFiles files(override_context(gui, command.game.c_str()));
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& option : command.options) {
        std::string file = files.overriding_file(option.first);
        if (!file.empty())
            found.emplace_back(option.first, file);
    }
    return found;
}

LaunchCommand launch_command(GuiState* gui) {
    LaunchCommand command;
    command.program = gui->bin_path != nullptr ? gui->bin_path : "";
    g_autofree gchar* current_folder = g_get_current_dir();
    command.game =
        absolute_game_path(gui->rom_path != nullptr ? gui->rom_path : "", current_folder);
    OptionRecord record = option_record(gui);
    for (const char* name : changed_option_names(record)) {
        // The emulator ends at once on an option it does not know, whatever asked for it.
        if (!emulator_knows(gui->emulator_options, name))
            continue;
        const char* value = stored_value(record, name);
        command.options.emplace_back(name, value != nullptr ? value : "");
    }
    command.connect = own_toggle_on(gui, "connect");
    // Read from the option, not its toggle: the toggle's section may not have been shown yet.
    command.autostep =
        toggle_active(stored_value(option_record(gui), OptionKey{"debugger.autostepmode"}));
    return command;
}

gchar* build_command_win(GuiState* gui) {
    return g_strdup(command_string(launch_command(gui), false).c_str());
}

void row_exec(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, GuiState* gui) {
    if (gui->executing == 1 || gui->rom_path == nullptr)
        return;
    // The recent and favourite games may lie anywhere, and may have gone since they were played.
    if (gui->list_shows != kShowFolder && !game_file_present(gui, gui->rom_path))
        return;
    // One gathering for all three forms, so they hold the same arguments in the same order.
    LaunchCommand command = launch_command(gui);
    replace_string(gui->command_line, g_strdup(command_string(command, false).c_str()));
    delete_log(kEmulatorLog, gui);
    log_unknown_options(gui);
    log_level_faults(gui, command.game.c_str());
    std::string shown =
        "\nВыполнение mednafen с командной строкой: \n" + command_string(command, true) + "\n";
    print_log(shown.c_str(), kFrontendLog, gui);
    // The emulator still starts: the user learns which passed values it will not use.
    for (const auto& [option, file] : command_overrides(gui, command)) {
        g_autofree gchar* where = g_filename_display_name(file.c_str());
        g_autofree gchar* line = g_strdup_printf("Настройка %s будет заменена значением из %s.\n",
                                                 option.c_str(), where);
        print_log(line, kFrontendLog, gui);
    }

    std::vector<std::string> args = command_arguments(command);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    GPid pid = 0;
    g_autoptr(GError) error = nullptr;
    bool replaced = false;
    bool started = !command.program.empty() && gui->emulator_home != nullptr &&
                   spawn_emulator(argv.data(), gui->emulator_home, &pid, &replaced, &error);
    if (replaced)
        log_replaced_output(gui->emulator_home, gui);
    if (!started) {
        replace_string(gui->command_line, nullptr);
        show_launch_failure(gui,
                            error ? error->message : "путь к Mednafen или его папка не известны");
        return;
    }

    g_object_set_data_full(G_OBJECT(gui->main_window), kGameKey, g_strdup(command.game.c_str()),
                           g_free);
    auto run = std::make_unique<EmulatorRun>();
    run->pid = pid;
    run->watch = g_child_watch_add(pid, child_watch, gui);
    // The window owns the run from here on, and frees it with free_run.
    g_object_set_data_full(G_OBJECT(gui->main_window), kRunKey, run.release(), free_run);
    gui->executing = 1;
    played_launch_started(gui, command.game.c_str());
    set_launch_buttons_sensitive(gui, false);
    if (gui->launch_action == kLaunchIconify)
        gtk_window_iconify(GTK_WINDOW(gui->main_window));
    else if (gui->launch_action == kLaunchHide)
        gtk_widget_hide(gui->main_window);
}

void play_exec(GtkButton*, GuiState* gui) {
    row_exec(nullptr, nullptr, nullptr, gui);
}

void launch_other_file(GuiState* gui, const char* path) {
    gchar* selected = gui->rom_path;
    gui->rom_path = g_strdup(path);
    row_exec(nullptr, nullptr, nullptr, gui);
    replace_string(gui->rom_path, selected);
}

void open_rom(GtkMenuItem*, GuiState* gui) {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        "Выберите ROM...", GTK_WINDOW(gui->main_window), GTK_FILE_CHOOSER_ACTION_OPEN,
        GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // The emulator opens the file: keep the name in the file system's encoding.
        g_autofree gchar* picked = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        if (picked != nullptr)
            launch_other_file(gui, picked);
    }
    gtk_widget_destroy(chooser);
}

void child_watch(GPid pid, gint status, gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    // Quit has already released the record in this turn of the loop: the front-end is ending.
    if (gui->main_builder == nullptr) {
        g_spawn_close_pid(pid);
        return;
    }
    EmulatorRun* run =
        static_cast<EmulatorRun*>(g_object_steal_data(G_OBJECT(gui->main_window), kRunKey));
    bool stopped = run != nullptr && run->stop_requested;
    if (run != nullptr) {
        run->watch = 0; // the source ends with this call; nothing must remove it again
        free_run(run);
    }
    int code = emulator_exit_code(status);
    played_launch_ended(gui);
    int end_signal = emulator_end_signal(status);

    read_output(gui);
    if (stopped) {
        print_log("Mednafen остановлен.\n", kFrontendLog, gui);
    } else if (end_signal != 0) {
        // The output says nothing of a crash; its last error line may still tell what led to it.
        g_autofree gchar* text = signal_end_text(end_signal);
        show_emulator_error(gui, text, gui->error_text);
        g_autofree gchar* line =
            gui->error_text != nullptr
                ? g_strconcat("***ОШИБКА***: ", text, " ", gui->error_text, "\n", nullptr)
                : g_strconcat("***ОШИБКА***: ", text, "\n", nullptr);
        print_log(line, kFrontendLog, gui);
    } else if (code != 0) {
        if (gui->error_text == nullptr)
            gui->error_text = g_strdup(kDefaultError);
        show_emulator_error(gui, gui->error_text, nullptr);
        g_autofree gchar* line = g_strconcat("***ОШИБКА***: ", gui->error_text, "\n", nullptr);
        print_log(line, kFrontendLog, gui);
    }
    // A run that failed, crashed or was stopped keeps the changes for the next one.
    if (code == 0) {
        // The emulator has saved the passed values into its configuration; these two it
        // never keeps between runs.
        drop_option_changes(option_record(gui));
        for (const char* id : {"-video.fs", "-cheats"}) {
            g_autofree gchar* name = bound_name(gui, id);
            mark_option_changed(option_record(gui), name, OptionOrigin::after_run);
        }
    }
    replace_string(gui->error_text, nullptr);
    g_spawn_close_pid(pid);

    gui->executing = 0;
    gui->cfg_stale = 1;
    replace_string(gui->command_line, nullptr);
    if (gui->launch_action == kLaunchIconify)
        gtk_window_present(GTK_WINDOW(gui->main_window));
    else if (gui->launch_action == kLaunchHide)
        gtk_widget_show(gui->main_window);
    set_launch_buttons_sensitive(gui, true);
    // A run may have written firmware into the emulator's folders.
    check_firmware_marks(gui);
    print_log("Конец выполнения.\n", kFrontendLog, gui);
}

bool stop_emulator(GuiState* gui) {
    EmulatorRun* run = current_run(gui);
    if (gui->executing != 1 || run == nullptr || run->stop_requested)
        return false;
    run->stop_requested = true;
    kill(run->pid, SIGTERM);
    run->kill_timer = g_timeout_add(kStopGraceMs, kill_stopped_emulator, gui);
    print_log("Остановка Mednafen: отправлен сигнал SIGTERM.\n", kFrontendLog, gui);
    return true;
}

void wait_for_emulator_end(GuiState* gui) {
    while (gui->executing == 1 && current_run(gui) != nullptr)
        gtk_main_iteration();
}

void on_stop_emulator(GtkWidget*, GuiState* gui) {
    stop_emulator(gui);
}
