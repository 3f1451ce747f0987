#include "settings/firmware_marks.h"

#include <string>

#include "settings/firmware.h"
#include "shell/gui_state.h"

namespace {

// The entries of the system pages that name firmware files, each with a chooser button.
const char* const kFirmwareEntries[] = {"-gba.bios",      "-nes.ggrom",       "-pce.cdbios",
                                        "-pce.gecdbios",  "-pce_fast.cdbios", "-pcfx.bios",
                                        "-psx.bios_eu",   "-psx.bios_jp",     "-psx.bios_na",
                                        "-ss.bios_na_eu", "-ss.bios_jp"};

const char kMarkKey[] = "rovena-firmware-mark";

void check_entry(GtkWidget* entry, GuiState* gui) {
    GtkWidget* mark = firmware_mark(entry);
    if (mark == nullptr)
        return;
    FirmwareCheck check =
        check_firmware(gui->emulator_home != nullptr ? gui->emulator_home : "",
                       stored_value(option_record(gui), OptionKey{"filesys.path_firmware"}),
                       gtk_entry_get_text(GTK_ENTRY(entry)));
    std::string warning = firmware_warning(check);
    if (warning.empty()) {
        gtk_widget_hide(mark);
        return;
    }
    // Checked again on every page switch; the same warning is not set again, which would tell
    // an assistive technology of a changed description each time.
    g_autofree gchar* current = gtk_widget_get_tooltip_text(mark);
    if (g_strcmp0(current, warning.c_str()) != 0)
        gtk_widget_set_tooltip_text(mark, warning.c_str());
    gtk_widget_show(mark);
}

void entry_text_changed(GtkEntry* entry, GuiState* gui) {
    check_entry(GTK_WIDGET(entry), gui);
}

} // namespace

GtkWidget* firmware_mark(GtkWidget* entry) {
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(entry), kMarkKey));
}

void add_firmware_marks(GuiState* gui) {
    for (const char* id : kFirmwareEntries) {
        GObject* object = gtk_builder_get_object(gui->system_builder, id);
        if (object == nullptr || !GTK_IS_ENTRY(object))
            continue;
        GtkWidget* entry = GTK_WIDGET(object);
        GtkWidget* box = gtk_widget_get_parent(entry);
        if (box == nullptr || !GTK_IS_BOX(box) || firmware_mark(entry) != nullptr)
            continue;
        GtkWidget* mark = gtk_image_new_from_stock(GTK_STOCK_DIALOG_WARNING, GTK_ICON_SIZE_MENU);
        // Shown only while the file is missing: showing the page must not show it too.
        gtk_widget_set_no_show_all(mark, TRUE);
        gtk_box_pack_start(GTK_BOX(box), mark, FALSE, FALSE, 0);
        g_object_set_data(object, kMarkKey, mark);
        g_signal_connect(entry, "changed", G_CALLBACK(entry_text_changed), gui);
        check_entry(entry, gui);
    }
}

void check_firmware_marks(GuiState* gui) {
    for (const char* id : kFirmwareEntries)
        if (GObject* object = gtk_builder_get_object(gui->system_builder, id))
            if (GTK_IS_ENTRY(object))
                check_entry(GTK_WIDGET(object), gui);
}
