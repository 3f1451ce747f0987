// The baseline of start-up: a bare GTK 2 program showing one empty window, linked with GTK
// alone. The start-up benchmark runs it beside the front-end. With "--text" the window shows
// one line of text, in normal and bold type, for what drawing any text costs (shown, not a
// target's baseline).
#include <gtk/gtk.h>

#include <cstring>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (argc > 1 && strcmp(argv[1], "--text") == 0) {
        GtkWidget* label = gtk_label_new(nullptr);
        gtk_label_set_markup(GTK_LABEL(label), "Игра не выбрана <b>Сохранения:</b>");
        gtk_container_add(GTK_CONTAINER(window), label);
        gtk_widget_show(label);
    }
    gtk_widget_show(window);
    gtk_main();
    return 0;
}
