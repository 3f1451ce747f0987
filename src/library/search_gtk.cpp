// The search entry above the game list.
#include <gdk/gdkkeysyms.h>

#include "library/library.h"
#include "shell/gui_state.h"

void search_changed(GtkEditable*, GuiState* gui) {
    apply_game_search(gui);
}

gboolean search_key_press(GtkWidget* entry, GdkEventKey* event, GuiState*) {
    if (event->keyval != GDK_KEY_Escape || gtk_entry_get_text(GTK_ENTRY(entry))[0] == '\0')
        return FALSE;
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    return TRUE;
}

void search_icon_press(GtkEntry* entry, GtkEntryIconPosition position, GdkEvent*, GuiState*) {
    if (position == GTK_ENTRY_ICON_SECONDARY)
        gtk_entry_set_text(entry, "");
    else
        gtk_widget_grab_focus(GTK_WIDGET(entry));
}

void apply_game_search(GuiState*) {}
