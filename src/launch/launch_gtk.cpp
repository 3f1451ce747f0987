#include "launch/launch.h"

#include <string>
#include <utility>
#include <vector>

#include "launch/emulator_output.h"
#include "launch/log.h"
#include "library/identify_view.h"
#include "platform/emulator_files.h"
#include "settings/firmware_marks.h"
#include "settings/known_options.h"
#include "settings/option_record.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

namespace {

// The watch of a running emulator is tied to the main window, so that it can never call back
// into a record that has been released.
const char kWatchKey[] = "rovena-child-watch";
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

bool check_active(GuiState* gui, const char* id) {
    GtkWidget* widget = main_widget(gui, id);
    return widget != nullptr && GTK_IS_TOGGLE_BUTTON(widget) &&
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
}

void set_launch_buttons_sensitive(GuiState* gui, bool sensitive) {
    for (GtkWidget* button :
         {gui->play_button, main_widget(gui, "inputbutton"), main_widget(gui, "keyinputbutton")})
        if (button != nullptr)
            gtk_widget_set_sensitive(button, sensitive);
}

void remove_watch(gpointer source) {
    g_source_remove(GPOINTER_TO_UINT(source));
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
        const char* firmware = static_cast<const char*>(
            g_hash_table_lookup(gui->option_values, "filesys.path_firmware"));
        const std::string folder =
            emulator_folder_setting(gui->emulator_home, firmware, "firmware");
        // The emulator's own line stays first; what it means follows on a line of its own.
        const std::string meaning = explain_emulator_error(line, game, folder.c_str());
        replace_string(gui->error_text, g_strconcat("Ошибка Mednafen: ", shown,
                                                    meaning.empty() ? "" : "\n", meaning.c_str(),
                                                    nullptr));
    }
}

void show_emulator_error(GuiState* gui) {
    GtkWidget* dialog =
        gtk_message_dialog_new(GTK_WINDOW(gui->main_window), GTK_DIALOG_DESTROY_WITH_PARENT,
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", gui->error_text);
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
    command.game = gui->rom_path != nullptr ? gui->rom_path : "";
    OptionRecord record = option_record(gui);
    for (const char* name : changed_option_names(record)) {
        // The emulator ends at once on an option it does not know, whatever asked for it.
        if (!emulator_knows(gui->emulator_options, name))
            continue;
        const char* value = stored_value(record, name);
        command.options.emplace_back(name, value != nullptr ? value : "");
    }
    command.connect = check_active(gui, "connect");
    command.autostep = check_active(gui, "-debugger.autostepmode");
    return command;
}

gchar* build_command_win(GuiState* gui) {
    return g_strdup(command_string(launch_command(gui), false).c_str());
}

void row_exec(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, GuiState* gui) {
    if (gui->executing == 1 || gui->rom_path == nullptr)
        return;
    // One gathering for all three forms, so they hold the same arguments in the same order.
    LaunchCommand command = launch_command(gui);
    replace_string(gui->command_line, g_strdup(command_string(command, false).c_str()));
    delete_log(kEmulatorLog, gui);
    log_unknown_options(gui);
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
    ErrorPtr error;
    GError* raw_error = nullptr;
    bool replaced = false;
    bool started = !command.program.empty() && gui->emulator_home != nullptr &&
                   spawn_emulator(argv.data(), gui->emulator_home, &pid, &replaced, &raw_error);
    error.reset(raw_error);
    if (replaced)
        log_replaced_output(gui->emulator_home, gui);
    if (!started) {
        print_log("Выполнение mednafen не удалось!\n", kFrontendLog, gui);
        replace_string(gui->command_line, nullptr);
        return;
    }

    g_object_set_data_full(G_OBJECT(gui->main_window), kGameKey, g_strdup(command.game.c_str()),
                           g_free);
    guint watch = g_child_watch_add(pid, child_watch, gui);
    g_object_set_data_full(G_OBJECT(gui->main_window), kWatchKey, GUINT_TO_POINTER(watch),
                           remove_watch);
    gui->executing = 1;
    set_launch_buttons_sensitive(gui, false);
    if (gui->launch_action == kLaunchIconify)
        gtk_window_iconify(GTK_WINDOW(gui->main_window));
    else if (gui->launch_action == kLaunchHide)
        gtk_widget_hide(gui->main_window);
}

void play_exec(GtkButton*, GuiState* gui) {
    row_exec(nullptr, nullptr, nullptr, gui);
}

void open_rom(GtkMenuItem*, GuiState* gui) {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        "Выберите ROM...", GTK_WINDOW(gui->main_window), GTK_FILE_CHOOSER_ACTION_OPEN,
        GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // The emulator opens the file: keep the name in the file system's encoding.
        gchar* picked = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        if (picked != nullptr) {
            gchar* selected = gui->rom_path;
            gui->rom_path = picked;
            row_exec(nullptr, nullptr, nullptr, gui);
            g_free(gui->rom_path);
            gui->rom_path = selected;
        }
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
    // The source ends with this call; nothing must remove it again.
    g_object_steal_data(G_OBJECT(gui->main_window), kWatchKey);
    int code = emulator_exit_code(status);

    read_output(gui);
    if (code != 0) {
        if (gui->error_text == nullptr)
            gui->error_text = g_strdup(kDefaultError);
        show_emulator_error(gui);
        g_autofree gchar* line = g_strconcat("***ОШИБКА***: ", gui->error_text, "\n", nullptr);
        print_log(line, kFrontendLog, gui);
    } else {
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
