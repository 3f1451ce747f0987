/*
 * Gives the sound and video driver combos their rows and keeps "-video.glvsync" in step with the
 * chosen video driver. The fills look the widgets up in main_builder, put the platform's and the
 * version's string arrays into new stores, and attach video_driver_changed, which reads
 * emulator_series at each change. apply_value_rules later calls the same handlers directly on the
 * rows then shown.
 */
#include "settings/value_lists.h"

#include "platform/sound_drivers.h"
#include "settings/binding.h"
#include "settings/dependent.h"
#include "settings/version_values.h"
#include "shell/gui_state.h"

namespace {

// A null builder, an unknown id and an object that is no widget all give nullptr, so callers need
// a single check.
GtkWidget* main_widget(GuiState* gui, const char* id) {
    GObject* object = gui->main_builder ? gtk_builder_get_object(gui->main_builder, id) : nullptr;
    return object != nullptr && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

// A store of its own, so no other combo that might share the document's store changes too;
// the document's cell renderer keeps showing column 0.
void fill_combo(GtkWidget* combo, const char* const* values) {
    if (combo == nullptr || !GTK_IS_COMBO_BOX(combo))
        return;
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    for (const char* const* value = values; *value != nullptr; ++value)
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, *value, -1);
    gtk_combo_box_set_model(GTK_COMBO_BOX(combo), GTK_TREE_MODEL(store));
    // The combo took its own reference in set_model; dropping this one lets the store go with the
    // combo.
    g_object_unref(store);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
}

} // namespace

void fill_value_lists(GuiState* gui) {
    fill_sound_values(gui);
    fill_video_values(gui);
}

void fill_sound_values(GuiState* gui) {
    fill_combo(main_widget(gui, "-sound.driver"), sound_driver_values());
}

void fill_video_values(GuiState* gui) {
    GtkWidget* video = main_widget(gui, "-video.driver");
    GtkWidget* glvsync = main_widget(gui, "-video.glvsync");
    if (video == nullptr || !GTK_IS_COMBO_BOX(video))
        return;
    // The document's rule is "row 0"; which rows mean OpenGL depends on the version.
    if (glvsync != nullptr)
        g_signal_handlers_disconnect_by_func(
            video, reinterpret_cast<gpointer>(cbvideodrv_changed_cb), glvsync);
    // Connecting does not look for duplicates: a second call would run the handler twice per
    // change. It comes before the fill, so a "changed" from the fill already follows the version's
    // rule.
    g_signal_connect(video, "changed", G_CALLBACK(video_driver_changed), gui);
    fill_combo(video, video_driver_values(gui->emulator_series));
}

void apply_value_rules(GuiState* gui) {
    GtkWidget* sound = main_widget(gui, "-sound.driver");
    GtkWidget* period = main_widget(gui, "-sound.period_time");
    if (sound != nullptr && period != nullptr && GTK_IS_COMBO_BOX(sound))
        on_audio_changed(GTK_COMBO_BOX(sound), period);
    GtkWidget* video = main_widget(gui, "-video.driver");
    if (video != nullptr && GTK_IS_COMBO_BOX(video))
        video_driver_changed(GTK_COMBO_BOX(video), gui);
}

void video_driver_changed(GtkComboBox* combo, GuiState* gui) {
    GtkWidget* glvsync = main_widget(gui, "-video.glvsync");
    if (glvsync == nullptr)
        return;
    // Under 1.x "default" and "opengl" give true and "softfb" false; a null text gives false.
    g_autofree gchar* driver = combo_active_text(combo);
    set_rule_sensitive(glvsync, video_driver_takes_glvsync(gui->emulator_series, driver));
}
