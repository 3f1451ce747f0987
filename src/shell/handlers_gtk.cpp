/*
 * Connects the signals named in the interface documents to the program's functions.
 * connect_handlers has GtkBuilder call connect_one for each signal; that looks the handler's name
 * up in a fixed table through find_handler and connects the function, either with the application
 * record as its data or with the object the document names. A name absent from the table costs a
 * warning and leaves that one signal unconnected.
 */
#include "shell/handlers.h"

#include <cstring>

#include "input/capture.h"
#include "input/gamepad.h"
#include "input/input_dialog.h"
#include "launch/launch.h"
#include "launch/preview.h"
#include "library/identify_view.h"
#include "library/library.h"
#include "library/played.h"
#include "prefs/prefs_dialog.h"
#include "settings/dependent.h"
#include "settings/levels.h"
#include "shell/startup.h"

namespace {

struct Handler {
    const char* name;
    // Stored without its real signature, so the compiler cannot check it against the signal: a
    // function whose parameters differ from what the signal passes would still build and then
    // misread its arguments.
    GCallback callback;
};

const Handler* handlers() {
    // Built on the first call, because the "delete" entry comes from a function call, and kept for
    // the whole run. The names must match the documents' spelling exactly, and the null pair at
    // the end has to stay last, since it is what stops the search.
    static const Handler table[] = {
        {"delete", window_delete_handler()},
        {"add_host", G_CALLBACK(add_host)},
        {"cancel_input", G_CALLBACK(cancel_input)},
        {"cancel_prefs", G_CALLBACK(cancel_prefs)},
        {"cbvideodrv_changed_cb", G_CALLBACK(cbvideodrv_changed_cb)},
        {"close_input", G_CALLBACK(close_input)},
        {"close_prefs", G_CALLBACK(close_prefs)},
        {"fill_list", G_CALLBACK(fill_list)},
        {"gamelist_button_press", G_CALLBACK(gamelist_button_press)},
        {"gamelist_popup_menu", G_CALLBACK(gamelist_popup_menu)},
        {"header_clicked", G_CALLBACK(header_clicked)},
        {"key_setting", G_CALLBACK(key_setting)},
        {"level_changed", G_CALLBACK(level_changed)},
        {"on_audio_changed", G_CALLBACK(on_audio_changed)},
        {"on_button_entry_clicked", G_CALLBACK(on_button_entry_clicked)},
        {"on_button_entry_clicked_folder", G_CALLBACK(on_button_entry_clicked_folder)},
        {"on_cbvbdefault_color_set", G_CALLBACK(on_cbvbdefault_color_set)},
        {"on_coversfolder_selection_changed", G_CALLBACK(on_coversfolder_selection_changed)},
        {"on_datfolder_file_set", G_CALLBACK(on_datfolder_file_set)},
        {"on_deletesettingsmenuitem_activate", G_CALLBACK(on_deletesettingsmenuitem_activate)},
        {"on_entry_color_changed", G_CALLBACK(on_entry_color_changed)},
        {"on_favouritemenuitem_activate", G_CALLBACK(on_favouritemenuitem_activate)},
        {"on_gamepadlist_toggled", G_CALLBACK(on_gamepadlist_toggled)},
        {"on_input_clicked", G_CALLBACK(on_input_clicked)},
        {"on_normalmenu_activate", G_CALLBACK(on_normalmenu_activate)},
        {"on_ntsc_changed", G_CALLBACK(on_ntsc_changed)},
        {"on_preferences_activate", G_CALLBACK(on_preferences_activate)},
        {"on_radiomenuall_activate", G_CALLBACK(on_radiomenuall_activate)},
        {"on_radiomenucue_activate", G_CALLBACK(on_radiomenucue_activate)},
        {"on_radiomenuzip_activate", G_CALLBACK(on_radiomenuzip_activate)},
        {"on_rbhide_activate", G_CALLBACK(on_rbhide_activate)},
        {"on_rbminimize_activate", G_CALLBACK(on_rbminimize_activate)},
        {"on_rbnothing_activate", G_CALLBACK(on_rbnothing_activate)},
        {"on_recursivemenu_activate", G_CALLBACK(on_recursivemenu_activate)},
        {"on_showfavouritesmenu_activate", G_CALLBACK(on_showfavouritesmenu_activate)},
        {"on_showfoldermenu_activate", G_CALLBACK(on_showfoldermenu_activate)},
        {"on_showrecentmenu_activate", G_CALLBACK(on_showrecentmenu_activate)},
        {"on_showtooltips_toggled", G_CALLBACK(on_showtooltips_toggled)},
        {"on_stop_emulator", G_CALLBACK(on_stop_emulator)},
        {"on_tblur_toggled", G_CALLBACK(on_tblur_toggled)},
        {"on_tbsound_toggled", G_CALLBACK(on_tbsound_toggled)},
        {"on_treeview_input_button_press_event", G_CALLBACK(on_treeview_input_button_press_event)},
        {"on_vbmode2_changed", G_CALLBACK(on_vbmode2_changed)},
        {"open_folder", G_CALLBACK(open_folder)},
        {"open_rom", G_CALLBACK(open_rom)},
        {"play_exec", G_CALLBACK(play_exec)},
        {"quit", G_CALLBACK(quit)},
        {"refresh_list", G_CALLBACK(refresh_list)},
        {"remove_folder", G_CALLBACK(remove_folder)},
        {"remove_host", G_CALLBACK(remove_host)},
        {"row_exec", G_CALLBACK(row_exec)},
        {"search_changed", G_CALLBACK(search_changed)},
        {"search_icon_press", G_CALLBACK(search_icon_press)},
        {"search_key_press", G_CALLBACK(search_key_press)},
        {"show_about", G_CALLBACK(show_about)},
        {"show_command_line", G_CALLBACK(show_command_line)},
        {"switch_page", G_CALLBACK(switch_page)},
        {nullptr, nullptr},
    };
    return table;
}

void connect_one(GtkBuilder*, GObject* object, const gchar* signal, const gchar* handler,
                 GObject* connect_object, GConnectFlags flags, gpointer gui) {
    GCallback callback = find_handler(handler);
    // Returning here skips this signal alone; the builder goes on with the next one. Passing the
    // null callback on would make GLib refuse the connection with a less telling message.
    if (callback == nullptr) {
        g_warning("no handler \"%s\" for the signal %s", handler, signal);
        return;
    }
    // With a document object, that object takes the place of `gui` as the handler's data, and the
    // connection ends when the object is destroyed. fill_video_values relies on this data to find
    // and disconnect cbvideodrv_changed_cb by its "-video.glvsync" widget. `flags` carries the
    // document's "after" and "swapped" settings, so both branches must pass it on.
    if (connect_object != nullptr)
        g_signal_connect_object(object, signal, callback, connect_object, flags);
    else
        g_signal_connect_data(object, signal, callback, gui, nullptr, flags);
}

} // namespace

GCallback find_handler(const char* name) {
    if (name == nullptr)
        return nullptr;
    // A plain scan from the top is enough, as it runs once per signal while a document is being
    // connected, not when a signal is emitted.
    for (const Handler* h = handlers(); h->name != nullptr; ++h)
        if (strcmp(h->name, name) == 0)
            return h->callback;
    return nullptr;
}

void connect_handlers(GtkBuilder* builder, GuiState* gui) {
    // The builder forgets its signals once they are connected, so calling this again after adding
    // more of the document connects just the new ones. `gui` is kept as a bare pointer and must
    // outlive the connected widgets.
    gtk_builder_connect_signals_full(builder, connect_one, gui);
}
