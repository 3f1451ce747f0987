// The game list marks a game that has its own override file: an icon in its row, and a
// tooltip naming the file.
#include <string>

#include "library/game_model.h"
#include "library/library.h"
#include "settings/levels.h"
#include "shell/gui_state.h"

namespace {

// The model hands back a newly allocated copy of the path, which g_autofree releases. A row
// without a path gives an empty string, which the callers here read as "no own file".
std::string own_file_of(GuiState* gui, GtkTreeModel* model, GtkTreeIter* iter) {
    g_autofree gchar* path = nullptr;
    gtk_tree_model_get(model, iter, kGameColumnPath, &path, -1);
    return path != nullptr ? own_settings_file(gui, path) : "";
}

// GTK calls this whenever it renders a row, so the mark is worked out anew and not stored in the
// model. One renderer serves all rows: the null stock-id is needed to clear the icon set for the
// row before.
void own_settings_cell(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model,
                       GtkTreeIter* iter, gpointer data) {
    const bool own = !own_file_of(static_cast<GuiState*>(data), model, iter).empty();
    g_object_set(cell, "stock-id", own ? GTK_STOCK_PREFERENCES : nullptr, nullptr);
}

gboolean own_settings_tooltip(GtkWidget* view, gint x, gint y, gboolean keyboard,
                              GtkTooltip* tooltip, GuiState* gui) {
    GtkTreeModel* model = nullptr;
    GtkTreePath* path = nullptr;
    GtkTreeIter iter;
    // Converts x and y in place to the coordinates the tree view needs; in keyboard mode the
    // cursor row is used instead. On success the path is ours to free.
    if (!gtk_tree_view_get_tooltip_context(GTK_TREE_VIEW(view), &x, &y, keyboard, &model, &path,
                                           &iter))
        return FALSE;
    const std::string file = own_file_of(gui, model, &iter);
    if (!file.empty()) {
        // File names need not be UTF-8, but tooltip text must be.
        g_autofree gchar* shown = g_filename_display_name(file.c_str());
        g_autofree gchar* text = g_strconcat("Свои настройки игры: ", shown, nullptr);
        gtk_tooltip_set_text(tooltip, text);
        // Ties the tooltip to this row's area, so GTK asks again when the pointer moves to another
        // row.
        gtk_tree_view_set_tooltip_row(GTK_TREE_VIEW(view), tooltip, path);
    }
    gtk_tree_path_free(path);
    return !file.empty();
}

// The menu offers the removal only for a game that has its own file.
void menu_shown(GtkWidget*, GuiState* gui) {
    // Runs at each opening of the menu and goes by gui->rom_path, not by a row of the view.
    GObject* item = gtk_builder_get_object(gui->main_builder, "deletesettingsmenuitem");
    if (item != nullptr)
        gtk_widget_set_sensitive(GTK_WIDGET(item),
                                 gui->rom_path != nullptr &&
                                     !own_settings_file(gui, gui->rom_path).empty());
}

} // namespace

void on_deletesettingsmenuitem_activate(GtkMenuItem*, GuiState* gui) {
    if (gui->rom_path != nullptr)
        delete_game_settings(gui, gui->rom_path);
}

// Call once, after the builder and the list's widgets exist: a second call would add another icon
// renderer and connect the handlers twice.
void show_own_settings_marks(GuiState* gui) {
    if (GObject* menu = gtk_builder_get_object(gui->main_builder, "gamelist_menu"))
        g_signal_connect(menu, "map", G_CALLBACK(menu_shown), gui);
    // The menu is already connected by now, so it works even without a list.
    if (gui->game_column == nullptr || gui->game_view == nullptr)
        return;
    GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
    g_object_set(icon, "stock-size", GTK_ICON_SIZE_MENU, nullptr);
    // At the column's end: the name stays its first cell.
    gtk_tree_view_column_pack_end(gui->game_column, icon, FALSE);
    gtk_tree_view_column_set_cell_data_func(gui->game_column, icon, own_settings_cell, gui,
                                            nullptr);
    // Without this flag GTK never emits query-tooltip for the view.
    gtk_widget_set_has_tooltip(gui->game_view, TRUE);
    g_signal_connect(gui->game_view, "query-tooltip", G_CALLBACK(own_settings_tooltip), gui);
}
