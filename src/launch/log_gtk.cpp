#include "launch/log.h"

#include "shell/gui_state.h"

namespace {

void insert(GtkTextBuffer* buffer, const char* text) {
    if (g_utf8_validate(text, -1, nullptr)) {
        gtk_text_buffer_insert_at_cursor(buffer, text, -1);
        return;
    }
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
