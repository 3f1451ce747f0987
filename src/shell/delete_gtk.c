/* "delete" cannot be a C++ function name, so the window's close handler is plain C. */
#include <gtk/gtk.h>

void quit(GtkWidget* widget, gpointer gui);

static gboolean delete (GtkWidget* window, GdkEvent* event, gpointer gui) {
    (void)event;
    quit(window, gui);
    /* The main loop is ending; keep the window for whoever still holds it. */
    return TRUE;
}

GCallback window_delete_handler(void) {
    return G_CALLBACK(delete);
}
