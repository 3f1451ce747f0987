/* "delete" cannot be a C++ function name, so the window's close handler is plain C. */
#include <gtk/gtk.h>

void quit(GtkWidget* widget, gpointer gui);

G_MODULE_EXPORT gboolean delete (GtkWidget* window, GdkEvent* event, gpointer gui) {
    (void)event;
    quit(window, gui);
    /* The main loop is ending; keep the window for whoever still holds it. */
    return TRUE;
}
