/*
 * Finds the configuration file of a version family and reports an accepted emulator version in the
 * log and the status bar. Each function tells failure by its result, nullptr or 0, before it logs
 * anything itself.
 */
#include "shell/emulator_cfg_gtk.h"

#include "launch/log.h"
#include "platform/emulator_files.h"
#include "settings/emulator_cfg.h"
#include "shell/gui_state.h"

gchar* get_cfg(const char* home, EmulatorSeries series, GuiState* gui) {
    g_autofree gchar* path = emulator_folder_file(home, emulator_cfg_name(series));
    if (!g_file_test(path, G_FILE_TEST_IS_REGULAR))
        return nullptr;
    print_log(series == EmulatorSeries::v1x
                  ? "Запускается Rovena QEL 0.9\nНайден файл конфигурации Mednafen 1.x.\n"
                  : "Запускается Rovena QEL 0.9\nНайден файл конфигурации Mednafen 09x.\n",
              kFrontendLog, gui);
    // Stealing clears `path`, so g_autofree does not free the string the caller now owns.
    return static_cast<gchar*>(g_steal_pointer(&path));
}

int check_version(const char* stdout_text, GuiState* gui) {
    g_autofree gchar* version = accepted_version(stdout_text);
    if (version == nullptr)
        return 0;
    print_log("Обнаружена версия: ", kFrontendLog, gui);
    print_log(version, kFrontendLog, gui);
    print_log("\n-----------------------------------------\n", kFrontendLog, gui);
    GtkWidget* bar = GTK_WIDGET(gtk_builder_get_object(gui->main_builder, "sbversion"));
    // GTK shows valid UTF-8 only, and the version is raw program output: bad bytes are replaced in
    // the shown copy, while the log was given the original text.
    g_autofree gchar* shown =
        g_utf8_validate(version, -1, nullptr) ? g_strdup(version) : g_utf8_make_valid(version, -1);
    gtk_statusbar_push(GTK_STATUSBAR(bar), 1, shown);
    g_autofree gchar* tip = g_filename_display_name(gui->bin_path);
    gtk_widget_set_tooltip_text(bar, tip);
    return 1;
}
