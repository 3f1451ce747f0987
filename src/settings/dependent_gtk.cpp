#include "dependent.h"

#include "color_text.h"

#include <gmodule.h>

#include "platform/sound_drivers.h"
#include "settings/binding.h"

namespace {

// The rows of "-nes.ntsc.preset" that apply no preset of their own, so the values below it
// take effect: "none" and "disabled".
constexpr int kNtscPresetNone = 0;
constexpr int kNtscPresetDisabled = 5;
// Some targets follow whether a combo's first row is chosen (the document names the combo).
constexpr int kFirstRow = 0;

// A target whose own option the emulator lacks stays insensitive whatever the rule says.
void set_sensitive_if(GtkWidget* target, bool sensitive) {
    set_rule_sensitive(target, sensitive);
}

// Both choosers differ only in title and action.
void run_path_chooser(const char* title, GtkFileChooserAction action, GtkEntry* entry) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title, nullptr, action, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
                                    GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        g_autofree gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        // File names are in the file system's encoding; the option holds UTF-8.
        g_autofree gchar* utf8 =
            name ? g_filename_to_utf8(name, -1, nullptr, nullptr, nullptr) : nullptr;
        if (utf8 != nullptr)
            gtk_entry_set_text(entry, utf8);
    }
    gtk_widget_destroy(dialog);
}

} // namespace

extern "C" {

void cbvideodrv_changed_cb(GtkComboBox* combo, GtkWidget* target) {
    set_sensitive_if(target, gtk_combo_box_get_active(combo) == kFirstRow);
}

void on_vbmode2_changed(GtkComboBox* combo, GtkWidget* target) {
    set_sensitive_if(target, gtk_combo_box_get_active(combo) != kFirstRow);
}

void on_ntsc_changed(GtkComboBox* combo, GtkWidget* target) {
    const int row = gtk_combo_box_get_active(combo);
    set_sensitive_if(target, row == kNtscPresetNone || row == kNtscPresetDisabled);
}

void on_audio_changed(GtkComboBox* combo, GtkWidget* target) {
    g_autofree gchar* driver = combo_active_text(combo);
    set_sensitive_if(target, sound_driver_takes_period_time(driver));
}

void on_tblur_toggled(GtkToggleButton* toggle, GtkWidget* target) {
    set_sensitive_if(target, gtk_toggle_button_get_active(toggle));
}

void on_tbsound_toggled(GtkToggleButton* toggle, GtkWidget* container) {
    const bool active = gtk_toggle_button_get_active(toggle);
    GList* children = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* l = children; l != nullptr; l = l->next) {
        GtkWidget* child = GTK_WIDGET(l->data);
        // The toggle may sit in the same container; it must stay usable.
        if (child != GTK_WIDGET(toggle))
            set_sensitive_if(child, active);
    }
    g_list_free(children);
}

void on_entry_color_changed(GtkEntry* entry, GtkColorButton* button) {
    Rgb16 rgb;
    // A text that is no colour can only come from the configuration file; the
    // button then keeps showing its previous colour.
    if (!color_text_read(gtk_entry_get_text(entry), &rgb))
        return;
    GdkColor color = {};
    color.red = rgb.red;
    color.green = rgb.green;
    color.blue = rgb.blue;
    gtk_color_button_set_color(button, &color);
}

void on_cbvbdefault_color_set(GtkColorButton* button, GtkEntry* entry) {
    GdkColor color;
    gtk_color_button_get_color(button, &color);
    Rgb8 rgb;
    rgb.red = static_cast<guint8>(color.red / 256);
    rgb.green = static_cast<guint8>(color.green / 256);
    rgb.blue = static_cast<guint8>(color.blue / 256);
    gtk_entry_set_text(entry, color_text_write(rgb).c_str());
}

void on_button_entry_clicked_folder(GtkButton*, GtkEntry* entry) {
    run_path_chooser("Выберите папку...", GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, entry);
}

void on_button_entry_clicked(GtkButton*, GtkEntry* entry) {
    run_path_chooser("Выберите файл ...", GTK_FILE_CHOOSER_ACTION_OPEN, entry);
}

void on_entry_icon_release(GtkEntry* entry, GtkEntryIconPosition, GdkEvent*, gpointer) {
    gtk_entry_set_text(entry, "");
}
}
