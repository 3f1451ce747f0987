/*
 * Adds text to, and empties, the two GTK text buffers held by GuiState. A bit mask picks the
 * buffers, and text passes through insert(), which makes it valid UTF-8 before GTK sees it.
 * log_replaced_output only builds its message and hands it to print_log.
 */
#include "launch/log.h"

#include "platform/emulator_files.h"
#include "shell/gui_state.h"

namespace {

void insert(GtkTextBuffer* buffer, const char* text) {
    if (g_utf8_validate(text, -1, nullptr)) {
        gtk_text_buffer_insert_at_cursor(buffer, text, -1);
        return;
    }
    // The repaired copy can be freed on return because the buffer copies what it is given.
    g_autofree gchar* valid = g_utf8_make_valid(text, -1);
    gtk_text_buffer_insert_at_cursor(buffer, valid, -1);
}

void clear(GtkTextBuffer* buffer) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_delete(buffer, &start, &end);
}

} // namespace

void print_log(const char* text, int mask, GuiState* gui) {
    if (text == nullptr)
        return;
    // The bits are tested separately: mask 3 writes to both buffers, mask 0 to neither.
    if (mask & kFrontendLog)
        insert(gui->frontend_log, text);
    if (mask & kEmulatorLog)
        insert(gui->emulator_log, text);
}

void delete_log(int mask, GuiState* gui) {
    if (mask & kFrontendLog)
        clear(gui->frontend_log);
    if (mask & kEmulatorLog)
        clear(gui->emulator_log);
}

void log_replaced_output(const char* home, GuiState* gui) {
    g_autofree gchar* out_path = emulator_folder_file(home, "stdout.txt");
    g_autofree gchar* shown = g_filename_display_name(out_path);
    g_autofree gchar* line =
        g_strdup_printf("\"%s\" не был обычным файлом: вместо него создан новый файл.\n", shown);
    print_log(line, kFrontendLog, gui);
}
