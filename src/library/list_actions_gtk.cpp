// The game list's own actions: reading the folder again, and the list's context menu.
#include "library/library.h"
#include "shell/gui_state.h"

namespace {

GtkMenu* list_menu(GuiState* gui) {
    GObject* menu = gtk_builder_get_object(gui->main_builder, "gamelist_menu");
    return GTK_IS_MENU(menu) ? GTK_MENU(menu) : nullptr;
}

} // namespace

void refresh_list(GtkWidget*, GuiState* gui) {
    refresh_list_keeping_selection(gui);
}

gboolean gamelist_button_press(GtkWidget* view, GdkEventButton* event, GuiState* gui) {
    if (event->type != GDK_BUTTON_PRESS || event->button != 3)
        return FALSE;
    GtkMenu* menu = list_menu(gui);
    if (menu == nullptr)
        return FALSE;
    // The row under the pointer is the one the menu is about, as in every list.
    GtkTreePath* path = nullptr;
    if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), gint(event->x), gint(event->y), &path,
                                      nullptr, nullptr, nullptr)) {
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), path);
        gtk_tree_path_free(path);
    }
    gtk_menu_popup(menu, nullptr, nullptr, nullptr, nullptr, event->button, event->time);
    return TRUE;
}

gboolean gamelist_popup_menu(GtkWidget*, GuiState* gui) {
    GtkMenu* menu = list_menu(gui);
    if (menu == nullptr)
        return FALSE;
    gtk_menu_popup(menu, nullptr, nullptr, nullptr, nullptr, 0, gtk_get_current_event_time());
    return TRUE;
}
