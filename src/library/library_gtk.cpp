#include "library/library.h"

#include <string>

#include "library/game_entries.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

namespace {

constexpr guint kStatusContext = 1;
const char kNoGameSelected[] = " Выбранная игра: не выбрана";

void free_game_files(GuiState* gui) {
    g_slist_free_full(gui->game_files, g_free);
    gui->game_files = nullptr;
}

// The view must not follow the store row by row while it is cleared or refilled.
void detach_game_store(GuiState* gui) {
    gtk_tree_view_set_model(GTK_TREE_VIEW(gui->game_view), nullptr);
}

void attach_game_store(GuiState* gui) {
    // All rows are one line high: the view measures one row instead of every row.
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(gui->game_view), TRUE);
    gtk_tree_view_set_model(GTK_TREE_VIEW(gui->game_view), GTK_TREE_MODEL(gui->game_store));
}

void show_status(GtkWidget* bar, const char* text) {
    gtk_statusbar_pop(GTK_STATUSBAR(bar), kStatusContext);
    gtk_statusbar_push(GTK_STATUSBAR(bar), kStatusContext, text);
}

void scan_files(const char* folder, GuiState* gui) {
    gui->game_files =
        collect_game_entries(gui->game_files, folder, gui->view_mode, gui->filter_mode);
}

void sort_items(GuiState* gui) {
    bool descending = gtk_tree_view_column_get_sort_order(gui->game_column) != GTK_SORT_ASCENDING;
    gui->game_files = sort_game_entries(gui->game_files, descending);
}

void populate_list(GuiState* gui) {
    std::string name;
    for (GSList* l = gui->game_files; l != nullptr; l = l->next) {
        const char* entry = static_cast<const char*>(l->data);
        size_t length = game_entry_name_length(entry);
        if (entry[length] == '\0')
            continue; // not an entry of ours
        g_autofree gchar* shown = game_display_name(entry, length);
        if (shown == nullptr)
            name.assign(entry, length);
        // Column 0 is what the user reads, column 1 the real path the launch opens.
        gtk_list_store_insert_with_values(gui->game_store, nullptr, -1, 0,
                                          shown != nullptr ? shown : name.c_str(), 1,
                                          entry + length + 1, -1);
    }
}

void scan_dir(const char* folder, GuiState* gui) {
    free_game_files(gui);
    scan_files(folder, gui);
    sort_items(gui);
    populate_list(gui);
}

void change_list(GuiState* gui) {
    g_autofree gchar* count =
        g_strdup_printf(" Игр в списке: %i",
                        gtk_tree_model_iter_n_children(GTK_TREE_MODEL(gui->game_store), nullptr));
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

void show_folder(GtkCellLayout*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                 gpointer) {
    gchar* folder = nullptr;
    gtk_tree_model_get(model, iter, 0, &folder, -1);
    g_autofree gchar* shown = folder != nullptr ? g_filename_display_name(folder) : nullptr;
    g_object_set(cell, "text", shown, nullptr);
    g_free(folder);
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

} // namespace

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

void fill_list(GtkComboBox*, GuiState* gui) {
    GtkTreeIter active;
    GtkComboBox* folders = GTK_COMBO_BOX(gui->folder_combo);
    if (gtk_combo_box_get_active_iter(folders, &active)) {
        gchar* folder = nullptr;
        gtk_tree_model_get(gtk_combo_box_get_model(folders), &active, 0, &folder, -1);
        replace_string(gui->rom_dir, folder);
        detach_game_store(gui);
        gtk_list_store_clear(gui->game_store);
        if (gui->rom_dir != nullptr)
            scan_dir(gui->rom_dir, gui);
        attach_game_store(gui);
        change_list(gui);
        GtkTreeIter first;
        if (gtk_tree_model_get_iter_first(GTK_TREE_MODEL(gui->game_store), &first))
            gtk_tree_selection_select_iter(
                gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->game_view)), &first);
    }
    gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
}

void header_clicked(GtkTreeViewColumn*, GuiState* gui) {
    GtkSortType order = gtk_tree_view_column_get_sort_order(gui->game_column);
    gtk_tree_view_column_set_sort_order(
        gui->game_column, order == GTK_SORT_DESCENDING ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING);
    // The entries are all different, so the reversed list is the list sorted the other way.
    detach_game_store(gui);
    gtk_list_store_clear(gui->game_store);
    gui->game_files = g_slist_reverse(gui->game_files);
    populate_list(gui);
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
    set_view_mode(gui, 0);
}

void on_recursivemenu_activate(GtkMenuItem*, GuiState* gui) {
    set_view_mode(gui, 1);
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
    detach_game_store(gui);
    gtk_list_store_clear(gui->game_store);
    attach_game_store(gui);
    // Detaching the model turned the arrow off; the header keeps showing the direction.
    gtk_tree_view_column_set_sort_indicator(gui->game_column, TRUE);
    free_game_files(gui);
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
