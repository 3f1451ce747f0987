#include "shell/startup.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "input/capture.h"
#include "input/gamepad.h"
#include "input/input_dialog.h"
#include "launch/launch.h"
#include "launch/log.h"
#include "library/game_model.h"
#include "library/identify_view.h"
#include "library/library.h"
#include "library/played.h"
#include "library/search_view.h"
#include "library/watch_view.h"
#include "platform/allocator.h"
#include "platform/bounded_file.h"
#include "platform/emulator_files.h"
#include "prefs/autosave.h"
#include "prefs/prefs.h"
#include "prefs/prefs_dialog.h"
#include "settings/binding.h"
#include "settings/configuration.h"
#include "settings/emulator_cfg.h"
#include "settings/firmware_marks.h"
#include "settings/known_options.h"
#include "settings/levels.h"
#include "settings/option_record.h"
#include "settings/value_lists.h"
#include "shell/emulator_cfg_gtk.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"
#include "shell/handlers.h"
#include "shell/icon.h"
#include "shell/navigation.h"
#include "shell/page_fit.h"
#include "shell/pieces.h"

namespace {

const char* resource_text(const char* path) {
    // The resource data lives in the program's read-only data; the bytes object only wraps it.
    GBytes* bytes = g_resources_lookup_data(path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr)
        return nullptr;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, nullptr));
    g_bytes_unref(bytes);
    return data;
}

GtkBuilder* load_document(const char* text) {
    GtkBuilder* builder = gtk_builder_new();
    if (text == nullptr || gtk_builder_add_from_string(builder, text, -1, nullptr) == 0) {
        g_object_unref(builder);
        return nullptr;
    }
    return builder;
}

GtkWidget* main_widget(GuiState* gui, const char* id) {
    return GTK_WIDGET(gtk_builder_get_object(gui->main_builder, id));
}

// The version line is the first line of the output file; nothing else of it is needed here,
// however large the last run left it.
constexpr gsize kFirstLineLimit = 4096;

// The one run without arguments ends within a fraction of a second; one that does not is not
// waited for beyond this.
int first_run_limit_ms = 10000;

// The output's first line and the version family it names (none when it names no acceptable
// version).
gchar* first_output_line(const char* home, EmulatorSeries* series) {
    g_autofree gchar* out_path = emulator_folder_file(home, "stdout.txt");
    gchar* line = read_first_line(out_path, kFirstLineLimit);
    g_autofree gchar* version = accepted_version(line, series); // only the family is wanted
    return line;
}

// The emulator writes its output and configuration on its first run, and again after
// an upgrade (an executable newer than its last output). Returns the output's first line.
gchar* prepare_emulator_files(const char* home, GuiState* gui, EmulatorSeries* series) {
    g_autofree gchar* out_path = emulator_folder_file(home, "stdout.txt");
    g_autofree gchar* line = first_output_line(home, series);
    g_autofree gchar* cfg_path = emulator_folder_file(home, emulator_cfg_name(*series));
    if (line != nullptr && g_file_test(cfg_path, G_FILE_TEST_IS_REGULAR) &&
        !modified_after(gui->bin_path, out_path))
        return static_cast<gchar*>(g_steal_pointer(&line));
    bool replaced = false;
    FirstRun run = run_emulator_once(gui->bin_path, home, first_run_limit_ms, &replaced);
    if (replaced)
        log_replaced_output(home, gui);
    if (run == FirstRun::timed_out)
        print_log("Mednafen не завершился вовремя и был остановлен.\n", kFrontendLog, gui);
    return first_output_line(home, series);
}

// A FIFO, a device or a folder where the configuration belongs: the emulator's first run would
// wait on it, and it could never be read. Returns that path, or nullptr. With no version known
// yet, either family's file counts.
gchar* unusable_cfg_path(const char* home) {
    EmulatorSeries series = EmulatorSeries::none;
    g_autofree gchar* version_line = first_output_line(home, &series);
    for (EmulatorSeries candidate : {EmulatorSeries::v09x, EmulatorSeries::v1x}) {
        if (series != EmulatorSeries::none && candidate != series)
            continue;
        g_autofree gchar* path = emulator_folder_file(home, emulator_cfg_name(candidate));
        PathKind kind = path_kind(path);
        if (kind == PathKind::other || kind == PathKind::folder)
            return static_cast<gchar*>(g_steal_pointer(&path));
    }
    return nullptr;
}

void set_app_icon(GuiState* gui) {
    guint8* pixels = static_cast<guint8*>(g_malloc(kIconSize * kIconSize * 4));
    draw_app_icon(pixels);
    gui->app_icon = gdk_pixbuf_new_from_data(
        pixels, GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize, kIconSize * 4,
        [](guchar* data, gpointer) { g_free(data); }, nullptr);
    gtk_window_set_icon(GTK_WINDOW(gui->main_window), gui->app_icon);
}

// Typed text reaches the focused entry first: the menus' Shift+letter keys would otherwise
// swallow capital letters (a nickname, a password). Keys with Ctrl or Alt reach the menus first.
gboolean entry_keys_first(GtkWidget* window, GdkEventKey* event, gpointer) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (focus == nullptr || !GTK_IS_EDITABLE(focus) ||
        (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0)
        return FALSE;
    return gtk_window_propagate_key_event(GTK_WINDOW(window), event);
}

// How to get the emulator, told where it was not found.
const char kInstallHint[] =
    "Установите эмулятор командой: sudo apt-get install --no-install-recommends mednafen";

// The executable chooser starts where the distribution installs the emulator.
const char kSystemGames[] = "/usr/games";

// A document packs its cells without expanding them: an ellipsized name would get no more
// than its ellipsis. The one cell of the list's one column takes the whole width.
void fill_list_width(GtkTreeView* view) {
    GtkTreeViewColumn* column = gtk_tree_view_get_column(view, 0);
    GList* cells = column ? gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column)) : nullptr;
    if (cells != nullptr && cells->next == nullptr) {
        GtkCellRenderer* cell = GTK_CELL_RENDERER(g_object_ref(cells->data));
        gtk_tree_view_column_clear(column);
        gtk_tree_view_column_pack_start(column, cell, TRUE);
        gtk_tree_view_column_add_attribute(column, cell, "text", 0);
        g_object_unref(cell);
    }
    g_list_free(cells);
}

int fail(const char* text) {
    show_error(text);
    return 1;
}

// The game given on the command line, waiting for its folder's walk.
struct StartFile {
    GuiState* gui;
    std::string folder;
    std::string file;
    guint source = 0;
};

const char kStartFileKey[] = "rovena-start-file";

void drop_start_file(gpointer data) {
    std::unique_ptr<StartFile> start(static_cast<StartFile*>(data));
    if (start->source != 0)
        g_source_remove(start->source);
}

// Selects the game's row and launches it as Enter would; a file the list's filter leaves out
// is launched all the same, as "Открыть ROM..." launches any file.
void launch_start_file(StartFile* start) {
    GuiState* gui = start->gui;
    GtkTreeView* view = GTK_TREE_VIEW(gui->game_view);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    bool found = false;
    for (bool more = model != nullptr && gtk_tree_model_get_iter_first(model, &iter);
         more && !found; more = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree gchar* path = nullptr;
        gtk_tree_model_get(model, &iter, 1, &path, -1);
        found = path != nullptr && start->file == path;
        if (found)
            break;
    }
    if (found) {
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &iter);
        GtkTreePath* row = gtk_tree_model_get_path(model, &iter);
        gtk_tree_view_scroll_to_cell(view, row, nullptr, FALSE, 0, 0);
        gtk_tree_view_set_cursor(view, row, nullptr, FALSE);
        gtk_tree_path_free(row);
        row_exec(view, nullptr, nullptr, gui);
        return;
    }
    launch_other_file(gui, start->file.c_str());
}

gboolean start_file_tick(gpointer data) {
    StartFile* start = static_cast<StartFile*>(data);
    GuiState* gui = start->gui;
    if (folder_walk_running(gui))
        return G_SOURCE_CONTINUE;
    start->source = 0;
    // The user may have picked another folder meanwhile: the game is launched all the same.
    launch_start_file(start);
    g_object_set_data(G_OBJECT(gui->main_window), kStartFileKey, nullptr);
    return G_SOURCE_REMOVE;
}

// The game list's hint how to begin stands there while no folder is remembered.
void show_list_hint(GuiState* gui) {
    if (gui->main_builder == nullptr)
        return; // released at quit
    GObject* hint = gtk_builder_get_object(gui->main_builder, "gamelisthint");
    if (hint == nullptr)
        return;
    GtkTreeModel* folders = gtk_combo_box_get_model(GTK_COMBO_BOX(gui->folder_combo));
    GtkTreeIter first;
    gtk_widget_set_visible(GTK_WIDGET(hint),
                           folders == nullptr || !gtk_tree_model_get_iter_first(folders, &first));
}

void folder_rows_changed(GtkTreeModel*, GtkTreePath*, gpointer data) {
    show_list_hint(static_cast<GuiState*>(data));
}

void folder_row_added(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter*, gpointer data) {
    folder_rows_changed(model, path, data);
}

} // namespace

void open_start_file(GuiState* gui, const char* file) {
    g_autofree gchar* folder = g_path_get_dirname(file);
    GtkComboBox* folders = GTK_COMBO_BOX(gui->folder_combo);
    GtkTreeModel* rows = gtk_combo_box_get_model(folders);
    GtkTreeIter iter;
    bool listed = false;
    for (bool more = gtk_tree_model_get_iter_first(rows, &iter); more && !listed;
         more = gtk_tree_model_iter_next(rows, &iter)) {
        g_autofree gchar* row = nullptr;
        gtk_tree_model_get(rows, &iter, 0, &row, -1);
        listed = row != nullptr && strcmp(row, folder) == 0;
        if (listed)
            break;
    }
    // A remembered folder is shown again; another one joins the remembered folders, as one
    // added with "Добавить папку" would.
    if (!listed)
        add_combo(folders, folder);
    else if (gui->rom_dir == nullptr || strcmp(gui->rom_dir, folder) != 0)
        gtk_combo_box_set_active_iter(folders, &iter);
    else if (!folder_walk_running(gui))
        fill_list(folders, gui); // shown already: walked again, the file may be new

    auto start = std::make_unique<StartFile>(StartFile{gui, folder, file});
    start->source = g_timeout_add(20, start_file_tick, start.get());
    // The window owns it from here on, and frees it with drop_start_file.
    g_object_set_data_full(G_OBJECT(gui->main_window), kStartFileKey, start.release(),
                           drop_start_file);
}

UiDocuments embedded_documents() {
    return {resource_text("/org/rovena/ui/main.ui"), resource_text("/org/rovena/ui/system.ui"),
            resource_text("/org/rovena/ui/settings.ui")};
}

int start_up(GuiState* gui, int* argc, char*** argv, const UiDocuments& docs) {
    join_small_frees_at_once();
    gtk_init(argc, argv);

    gui->main_builder = load_document(docs.main);
    if (gui->main_builder == nullptr) {
        fputs("Ошибка при чтении \"rovena glade\" файла!\n", stdout);
        fflush(stdout);
        return 1;
    }
    gui->system_builder = load_document(docs.system);
    if (gui->system_builder == nullptr)
        return fail("Ошибка при чтении \"system glade\" файла!\n");
    gui->settings_builder = load_document(docs.settings);
    if (gui->settings_builder == nullptr)
        return fail("Ошибка при чтении \"settings glade\" файла!\n");

    gui->piece_text = docs.piece;
    gui->find_object = find_or_build_object;
    gui->main_window = main_widget(gui, "topwindow");
    gui->prefs_dialog = GTK_WIDGET(gtk_builder_get_object(gui->settings_builder, "dialog1"));
    gui->folder_combo = main_widget(gui, "cbpath");
    gui->game_statusbar = main_widget(gui, "sbname");
    gui->count_statusbar = main_widget(gui, "sbnumber");
    gui->game_view = main_widget(gui, "gamelist");
    gui->game_scroll = main_widget(gui, "scrollwindow");
    gui->system_view = main_widget(gui, "systemlist");
    gui->global_view = main_widget(gui, "globalist");
    gui->system_notebook = main_widget(gui, "notebook3");
    gui->global_notebook = main_widget(gui, "notebook2");
    gui->play_button = main_widget(gui, "button1");
    gui->frontend_log = GTK_TEXT_BUFFER(gtk_builder_get_object(gui->main_builder, "textbufferfe"));
    gui->emulator_log = GTK_TEXT_BUFFER(gtk_builder_get_object(gui->main_builder, "textbufferout"));

    connect_handlers(gui->main_builder, gui);
    connect_handlers(gui->system_builder, gui);
    connect_handlers(gui->settings_builder, gui);
    // Long captions wrap, so no page needs to be wider than the window.
    // (For the settings pages, when their tab is first shown: see hide_unshown_tabs.)

    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->game_view)), "changed",
                     G_CALLBACK(game_selected), gui);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->system_view)), "changed",
                     G_CALLBACK(system_selected), gui);
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->global_view)), "changed",
                     G_CALLBACK(global_selected), gui);
    // First, so every key counts: a key already held when a capture begins is no input.
    watch_held_keys(gui->main_window);
    g_signal_connect(gui->main_window, "key-press-event", G_CALLBACK(entry_keys_first), nullptr);

    gui->game_store = game_model_new();
    gtk_tree_view_set_model(GTK_TREE_VIEW(gui->game_view), GTK_TREE_MODEL(gui->game_store));
    gui->game_column = gtk_tree_view_get_column(GTK_TREE_VIEW(gui->game_view), 0);
    setup_identification(gui);
    setup_game_search(gui);
    // Before the preferences, which restore the pane, the covers' folder and the view.
    start_played(gui);
    // After the history's drawing of the names, which takes the column's first cell.
    show_own_settings_marks(gui);
    // A CD image's module comes from its identified system; a changed level file changes what
    // the pages' override notes say.
    set_level_sources(gui, identified_module, judge_system_notes);

    GtkTreeModel* filter = gtk_tree_view_get_model(GTK_TREE_VIEW(gui->system_view));
    gtk_tree_model_filter_set_visible_column(GTK_TREE_MODEL_FILTER(filter), 3);
    fill_list_width(GTK_TREE_VIEW(gui->system_view));

    gui->capture_done = 1;
    OptionRecord record = new_option_record();
    gui->option_values = record.values;
    gui->changed_options = record.changed;
    gui->option_origins = record.origins;

    gtk_notebook_set_show_tabs(GTK_NOTEBOOK(gui->global_notebook), FALSE);
    gtk_window_set_transient_for(GTK_WINDOW(gui->prefs_dialog), GTK_WINDOW(gui->main_window));

    gtk_statusbar_set_has_resize_grip(GTK_STATUSBAR(gui->game_statusbar), FALSE);
    gtk_statusbar_set_has_resize_grip(GTK_STATUSBAR(gui->count_statusbar), FALSE);
    gtk_statusbar_push(GTK_STATUSBAR(gui->game_statusbar), 1, " Выбранная игра: не выбрана");
    gtk_statusbar_push(GTK_STATUSBAR(gui->count_statusbar), 1, " Игр в списке: 0");

    GtkCellRenderer* visible = gtk_cell_renderer_toggle_new();
    GtkTreeViewColumn* visible_column =
        GTK_TREE_VIEW_COLUMN(gtk_builder_get_object(gui->settings_builder, "Visible"));
    gtk_tree_view_column_pack_end(visible_column, visible, TRUE);
    gtk_tree_view_column_add_attribute(visible_column, visible, "active", 1);
    g_signal_connect(visible, "toggled", G_CALLBACK(on_cell_toggled), gui);

    // The remembered lists drop down as a list, not as a menu: a menu makes an item for every
    // row at once, each an accessible object an assistive technology is told about one by
    // one, which stalls start-up with a screen reader for long lists.
    gtk_rc_parse_string("style \"rovena-remembered-list\" { GtkComboBox::appears-as-list = 1 }\n"
                        "widget \"*.rovena-remembered-list\" style \"rovena-remembered-list\"\n");
    gtk_widget_set_name(gui->folder_combo, "rovena-remembered-list");

    // Read now, merged once the emulator's configuration is known.
    KeyFilePtr prefs = load_prefs(gui);

    // A remembered emulator that is gone is not silently swapped for another one found on the
    // way: the user is asked.
    if (gui->bin_path != nullptr && !is_executable_file(gui->bin_path))
        replace_string(gui->bin_path, nullptr);
    else if (gui->bin_path == nullptr)
        gui->bin_path = find_emulator();
    if (gui->bin_path == nullptr) {
        gui->bin_path = show_chooser("Предупреждение: \"mednafen\" не найден в текущей "
                                     "папке.\nХотите выбрать файл вручную?\n",
                                     gui);
        if (gui->bin_path == nullptr) {
            show_error("Ошибка: \"mednafen\" не найден.\n", kInstallHint);
            return 1;
        }
    }

    g_autofree gchar* folder = emulator_folder(gui->bin_path);
    if (folder == nullptr)
        return fail("Ошибка поиска домашней переменной.\n");

    // A system-wide emulator keeps its files in a folder of the user's own.
    replace_string(gui->emulator_home, emulator_home_of(folder));
    g_autoptr(GError) home_error = nullptr;
    if (!ensure_emulator_home(gui->emulator_home, &home_error)) {
        g_autofree gchar* shown = g_filename_display_name(gui->emulator_home);
        g_autofree gchar* text = g_strdup_printf(
            "Ошибка: Не удалось создать папку Mednafen: %s: %s\n", shown, home_error->message);
        return fail(text);
    }

    if (g_autofree gchar* unusable = unusable_cfg_path(gui->emulator_home)) {
        g_autofree gchar* shown = g_filename_display_name(unusable);
        g_autofree gchar* text = g_strdup_printf("Ошибка: %s не является обычным файлом.\n", shown);
        return fail(text);
    }
    g_autofree gchar* first_line =
        prepare_emulator_files(gui->emulator_home, gui, &gui->emulator_series);
    // An unusable version is the error, whatever files lie in the home.
    if (gui->emulator_series == EmulatorSeries::none)
        return fail("Ошибка: Версия Mednafen'а не совместима.\nВам нужна версия 0.9.39.1 или "
                    "выше.\n");
    gui->cfg_path = get_cfg(gui->emulator_home, gui->emulator_series, gui);
    if (gui->cfg_path == nullptr)
        return fail("Ошибка: Файл конфигурации Mednafen'а не найден.\n");
    // The version is known to be good by now: this reports it in the log and the status bar.
    check_version(first_line, gui);
    // Reading a huge file would take ages and much memory before any window shows.
    if (goffset size = regular_file_size(gui->cfg_path); size > goffset(kCfgSizeLimit)) {
        g_autofree gchar* shown = g_format_size(guint64(size));
        g_autofree gchar* text =
            g_strdup_printf("Ошибка: Файл конфигурации Mednafen слишком велик (%s).\n", shown);
        return fail(text);
    }
    if (!read_cfg(gui))
        return fail("Ошибка при синтаксическом анализе конфигурационного файла Mednafen'а.\n");

    // The options this emulator has, before the preferences add theirs.
    gui->emulator_options = configuration_names(gui->option_values, &gui->emulator_option_names);

    load_emu_options(prefs.get(), gui);
    prefs.reset();

    // The sections, system pages and the input dialog not on screen are built when first shown
    // (shell/pieces.h), each bound then as these are now.
    set_values(gui->main_builder, gui);
    set_values(gui->system_builder, gui);
    follow_shown_pages(gui);
    judge_notes_on_changes(gui);
    select_rows(gui);
    hide_unshown_tabs(gui);
    build_shown_pieces(gui);
    start_gamepad(gui);
    set_app_icon(gui);
    if (GtkTreeModel* folders = gtk_combo_box_get_model(GTK_COMBO_BOX(gui->folder_combo))) {
        g_signal_connect(folders, "row-inserted", G_CALLBACK(folder_row_added), gui);
        g_signal_connect(folders, "row-deleted", G_CALLBACK(folder_rows_changed), gui);
    }
    show_list_hint(gui);
    start_prefs_autosave(gui);
    return 0;
}

void set_first_run_limit(int ms) {
    first_run_limit_ms = ms;
}

void present_main_window(GuiState* gui) {
    gtk_widget_show(gui->main_window);
    gtk_widget_grab_focus(gui->game_view);
}

int run_main_loop() {
    gtk_main();
    return 0;
}

void show_error(const char* text, const char* hint) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                                               GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text);
    if (hint != nullptr)
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", hint);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    fputs(text, stdout);
    if (hint != nullptr) {
        fputs(hint, stdout);
        fputc('\n', stdout);
    }
    fflush(stdout);
}

gchar* show_chooser(const char* question, GuiState* gui) {
    GtkWidget* ask =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                               GTK_BUTTONS_YES_NO, "%s", question);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(ask), "%s", kInstallHint);
    gint answer = gtk_dialog_run(GTK_DIALOG(ask));
    gtk_widget_destroy(ask);
    if (answer == GTK_RESPONSE_NO)
        return nullptr;

    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        "Выберите исполняемый файл Mednafen...", GTK_WINDOW(gui->main_window),
        GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN,
        GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "Mednafen");
    gtk_file_filter_add_pattern(filter, "mednafen");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), filter);
    // Without a folder GTK opens "Recently Used", where no executable is found.
    gtk_file_chooser_set_current_folder(
        GTK_FILE_CHOOSER(chooser),
        g_file_test(kSystemGames, G_FILE_TEST_IS_DIR) ? kSystemGames : g_get_home_dir());
    gchar* result = nullptr;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // Paths stay in the file system's encoding: they are opened, not shown.
        result = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    }
    gtk_widget_destroy(chooser);
    return result;
}

void release_state(GuiState* gui) {
    // A walk or a write still running must end before anything it reports to is released.
    release_folder_walks(gui);
    release_folder_watch(gui);
    release_identification(gui);
    release_game_search(gui);
    stop_prefs_autosave(gui);
    release_gamepad(gui);
    release_played(gui);
    release_input(gui);
    release_setting_levels(gui);
    release_pieces(gui);
    if (gui->app_icon != nullptr)
        g_object_unref(gui->app_icon);
    gui->app_icon = nullptr;
    for (GtkBuilder** builder :
         {&gui->main_builder, &gui->system_builder, &gui->settings_builder}) {
        if (*builder != nullptr)
            g_object_unref(*builder);
        *builder = nullptr;
    }
    if (gui->game_store != nullptr)
        g_object_unref(gui->game_store);
    gui->game_store = nullptr;
    OptionRecord record = option_record(gui);
    free_option_record(&record);
    gui->option_values = gui->changed_options = gui->option_origins = nullptr;
    if (gui->emulator_options != nullptr)
        g_hash_table_destroy(gui->emulator_options);
    gui->emulator_options = nullptr;
    g_free(gui->emulator_option_names);
    gui->emulator_option_names = nullptr;
    g_slist_free(gui->option_widgets);
    gui->option_widgets = nullptr;
    for (gchar** text :
         {&gui->bin_path, &gui->rom_path, &gui->rom_dir, &gui->rom_name, &gui->system_name,
          &gui->system_id, &gui->cfg_path, &gui->input_port, &gui->input_row_path,
          &gui->command_line, &gui->error_text, &gui->emulator_home})
        replace_string(*text, nullptr);
}

namespace {

enum class RunningAnswer { stop, leave, stay };

RunningAnswer ask_about_running_emulator(GuiState* gui) {
    GtkWidget* dialog =
        gtk_message_dialog_new(GTK_WINDOW(gui->main_window), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                               GTK_BUTTONS_YES_NO, "Mednafen ещё работает. Остановить его?");
    gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (answer == GTK_RESPONSE_YES)
        return RunningAnswer::stop;
    return answer == GTK_RESPONSE_NO ? RunningAnswer::leave : RunningAnswer::stay;
}

} // namespace

void quit(GtkWidget*, GuiState* gui) {
    if (gui->executing == 1) {
        // A question closed unanswered is no decision to quit.
        switch (ask_about_running_emulator(gui)) {
        case RunningAnswer::stay:
            return;
        case RunningAnswer::stop:
            stop_emulator(gui);
            wait_for_emulator_end(gui);
            break;
        case RunningAnswer::leave:
            break;
        }
    }
    // A binding still being handed over by the input dialog belongs in the saved options.
    release_input(gui);
    // A save that failed and whose question the user closed leaves the program running.
    if (!save_prefs_at_quit(gui))
        return;
    fputs("Выходим из Rovena...\n", stdout);
    fflush(stdout);
    release_state(gui);
    gtk_main_quit();
}
