/*
 * Gathers the widgets that carry an option name in their "cname" data, first from the page's
 * widget tree and then from gui->option_widgets, skipping duplicates. Each option is then looked
 * up in the override files, and its tooltip note is set or cleared.
 */
#include "launch/override_notes.h"

#include <string>

#include "launch/launch.h"
#include "launch/overrides.h"
#include "settings/binding.h"
#include "settings/option_names.h"
#include "shell/gui_state.h"

namespace {

// Has the signature of a GtkCallback so that it can pass itself down the tree; `list` is the
// address of the list head, which changes with each prepend.
void collect_option_widgets(GtkWidget* widget, gpointer list) {
    if (g_object_get_data(G_OBJECT(widget), "cname") != nullptr)
        *static_cast<GSList**>(list) = g_slist_prepend(*static_cast<GSList**>(list), widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), collect_option_widgets, list);
}

} // namespace

void check_page_overrides(GuiState* gui, GtkWidget* page) {
    if (page == nullptr)
        return;
    GSList* widgets = nullptr;
    collect_option_widgets(page, &widgets);
    // The shared pages edit the selected system's options too.
    for (GSList* l = gui->option_widgets; l != nullptr; l = l->next)
        if (g_slist_find(widgets, l->data) == nullptr)
            widgets = g_slist_prepend(widgets, l->data);
    // One object serves the whole pass, so widgets of the same module share a single read of its
    // file.
    OverrideFiles files(override_context(gui, gui->rom_path));
    for (GSList* l = widgets; l != nullptr; l = l->next) {
        GtkWidget* widget = GTK_WIDGET(l->data);
        g_autofree gchar* name = full_option_name(
            static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "cname")), gui->system_id);
        // A null name must not reach std::string, so it counts as not overridden.
        std::string file = name != nullptr ? files.overriding_file(name) : "";
        if (file.empty()) {
            set_tooltip_note(widget, TooltipNote::override_file, nullptr, gui);
            continue;
        }
        g_autofree gchar* shown = g_filename_display_name(file.c_str());
        std::string text = std::string("Эмулятор возьмёт значение из файла ") + shown +
                           ": этот файл заменяет настройку.";
        set_tooltip_note(widget, TooltipNote::override_file, text.c_str(), gui);
    }
    g_slist_free(widgets);
}
