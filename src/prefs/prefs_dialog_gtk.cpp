/*
 * Choices made in the preferences dialog take effect as they are clicked, so cancelling or closing
 * just hides the dialog and undoes nothing. The tooltip switch walks the objects of three builder
 * documents, the launch buttons set a field of GuiState, and a tick in the systems list goes to
 * two stores, the dialog's and the main window's, before the system view is filtered again.
 * Nothing here writes a file: prefs_file_text() gathers the same widgets and fields when the
 * preferences are saved.
 */
#include "prefs/prefs_dialog.h"

#include "library/identify_view.h"
#include "prefs/prefs_keys.h"
#include "shell/gui_state.h"

namespace {

const char kAuthors[] = "Разработчики Rovena QEL";
const char kComments[] = "Оболочка (GUI) для эмулятора Mednafen\n"
                         "\n"
                         "Клуб любителей старых приставок «Восьмибитный дом»\n"
                         "\n"
                         "Мы собираем, чиним и бережно храним игровые приставки прошлых лет.";
const char kLicense[] =
    "Rovena QEL — свободная программа: вы можете распространять и изменять её на условиях "
    "Стандартной общественной лицензии GNU (GNU General Public License), опубликованной Фондом "
    "свободного программного обеспечения, версии 2 либо (по вашему выбору) любой более поздней "
    "версии (GPL-2.0-or-later).\n"
    "\n"
    "Программа распространяется в надежде, что она будет полезной, но БЕЗ КАКИХ-ЛИБО ГАРАНТИЙ, "
    "даже без подразумеваемых гарантий ТОВАРНОГО СОСТОЯНИЯ или ПРИГОДНОСТИ ДЛЯ КОНКРЕТНОЙ ЦЕЛИ. "
    "Подробности — в тексте лицензии.\n"
    "\n"
    "Полный текст лицензии приложен к программе (файл LICENSE); в системах Debian он лежит в "
    "/usr/share/common-licenses/GPL-2.";

} // namespace

void on_preferences_activate(GtkMenuItem*, GuiState* gui) {
    show_dat_folder_choice(gui);
    // Built the first time the preferences are shown, showing the folder in use.
    ui_object(gui, gui->settings_builder, "coversfolder");
    gtk_widget_show(gui->prefs_dialog);
}

void cancel_prefs(GtkButton*, GuiState* gui) {
    gtk_widget_hide(gui->prefs_dialog);
}

gboolean close_prefs(GtkWidget* widget, GdkEvent*, GuiState*) {
    // Hidden, not destroyed: the same dialog serves again.
    return gtk_widget_hide_on_delete(widget);
}

void display_tooltips(GtkBuilder* builder, gboolean on) {
    GSList* objects = gtk_builder_get_objects(builder);
    display_tooltips_of(objects, on);
    // Frees the links alone: the objects in the list still belong to the builder.
    g_slist_free(objects);
}

void display_tooltips_of(GSList* objects, gboolean on) {
    for (GSList* item = objects; item != nullptr; item = item->next) {
        // A builder also holds objects that are not widgets, such as list stores.
        if (!GTK_IS_WIDGET(item->data))
            continue;
        GtkWidget* widget = GTK_WIDGET(item->data);
        g_autofree gchar* tip = gtk_widget_get_tooltip_text(widget);
        // Switching has-tooltip off leaves the text in the widget, so a later call finds it again
        // and can switch it back on.
        if (tip != nullptr)
            gtk_widget_set_has_tooltip(widget, on);
    }
}

void on_showtooltips_toggled(GtkToggleButton* button, GuiState* gui) {
    gboolean on = gtk_toggle_button_get_active(button);
    display_tooltips(gui->main_builder, on);
    display_tooltips(gui->system_builder, on);
    display_tooltips(gui->settings_builder, on);
}

void on_rbnothing_activate(GtkButton*, GuiState* gui) {
    // Kept in the preferences file as the integer "ActionLaunch"; load_mode() turns it back into
    // the matching button.
    gui->launch_action = kLaunchKeepWindow;
}
void on_rbminimize_activate(GtkButton*, GuiState* gui) {
    gui->launch_action = kLaunchIconify;
}
void on_rbhide_activate(GtkButton*, GuiState* gui) {
    gui->launch_action = kLaunchHide;
}

void on_cell_toggled(GtkCellRendererToggle*, gchar* path, GuiState* gui) {
    GtkTreeModel* choices = gtk_tree_view_get_model(
        GTK_TREE_VIEW(gtk_builder_get_object(gui->settings_builder, "se_treeview")));
    GtkTreeModel* systems = GTK_TREE_MODEL(gtk_builder_get_object(gui->main_builder, "liststore3"));
    // Checked by hand: GTK warns about path texts that name no row.
    std::optional<int> row = parse_list_row(path);
    GtkTreeIter choice;
    // The order matters: `*row` is read only once `row` is known to hold a value, and an index
    // past the last row ends the handler before either store is changed.
    if (!GTK_IS_LIST_STORE(choices) || !GTK_IS_LIST_STORE(systems) || !row ||
        !gtk_tree_model_iter_nth_child(choices, &choice, nullptr, *row))
        return;

    gboolean shown = FALSE;
    gint type = -1;
    gtk_tree_model_get(choices, &choice, 1, &shown, 2, &type, -1);
    // `shown` keeps the old state, so both stores must be given its negation: a ticked row reads
    // TRUE here, and FALSE is written to column 1 of this store and column 3 of the other.
    gtk_list_store_set(GTK_LIST_STORE(choices), &choice, 1, !shown, -1);

    GtkTreeIter system;
    for (bool more = gtk_tree_model_get_iter_first(systems, &system); more;
         more = gtk_tree_model_iter_next(systems, &system)) {
        gint system_type = -1;
        gtk_tree_model_get(systems, &system, 2, &system_type, -1);
        // Matched by the type in column 2, so this step does not depend on row order.
        // load_systems_showed() does: it pairs the rows of both stores by position.
        if (system_type == type) {
            gtk_list_store_set(GTK_LIST_STORE(systems), &system, 3, !shown, -1);
            break;
        }
    }

    GtkTreeView* view = GTK_TREE_VIEW(gui->system_view);
    GtkTreeModel* listed = gtk_tree_view_get_model(view);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    GtkTreeIter first;
    if (gtk_tree_model_get_iter_first(listed, &first)) {
        gtk_tree_selection_select_iter(selection, &first);
        if (GTK_IS_TREE_MODEL_FILTER(listed))
            gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(listed));
    }
    // Counted after the refilter, which can take away the selected row; with no system selected
    // the notebook is hidden.
    if (gtk_tree_selection_count_selected_rows(selection) > 0)
        gtk_widget_show(gui->system_notebook);
    else
        gtk_widget_hide(gui->system_notebook);
}

void show_about(GtkMenuItem*, GuiState* gui) {
    // The "authors" property takes a null-terminated array, even for one entry.
    const gchar* authors[] = {kAuthors, nullptr};
    // No web page yet: the project has none to name.
    gtk_show_about_dialog(GTK_WINDOW(gui->main_window), "program-name", "Rovena QEL", "version",
                          "0.9", "authors", authors, "comments", kComments, "license", kLicense,
                          "wrap-license", TRUE, "logo", gui->app_icon, nullptr);
}
