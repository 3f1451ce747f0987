/*
 * Turns the next launch's command into display lines and shows them in a dialog with a copy
 * button. command_preview builds the lines, from which show_command_line makes both the visible
 * text and the string to copy. The open dialog is remembered as data on the main window, where
 * command_preview_window finds it, and forget_window removes that entry when the dialog is
 * destroyed.
 */
#include "launch/preview.h"

#include <map>

#include "launch/command_line.h"
#include "launch/launch.h"
#include "settings/option_record.h"
#include "shell/gui_state.h"

namespace {

// Key of the open dialog on the main window; kCopyKey below is the key of the copy text on the
// dialog itself.
const char kWindowKey[] = "rovena-command-preview";
const char kNoGame[] = "Игра не выбрана: запускать нечего.";
// Positive, so it cannot clash with GTK's own response codes, which are negative.
constexpr int kCopyResponse = 1;
const char kCopyKey[] = "rovena-command-copy";

// Runs on the dialog's "destroy" signal, so that command_preview_window does not return a dead
// widget. The entry has no destroy function: clearing it just drops the pointer.
void forget_window(GtkWidget*, GuiState* gui) {
    g_object_set_data(G_OBJECT(gui->main_window), kWindowKey, nullptr);
}

void fill_view(GtkTextBuffer* buffer, const std::vector<PreviewLine>& lines) {
    // One iterator serves all the insertions, since each of them moves it past the text it has
    // added.
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    if (lines.empty()) {
        gtk_text_buffer_insert(buffer, &end, kNoGame, -1);
        return;
    }
    for (const PreviewLine& line : lines) {
        // Arguments come from the disk and the configuration: the view takes UTF-8 only.
        g_autofree gchar* shown = g_utf8_make_valid(shell_line(line.arguments).c_str(), -1);
        gtk_text_buffer_insert(buffer, &end, shown, -1);
        if (!line.note.empty()) {
            std::string note = "    ← " + line.note;
            // The tag is found by name, so show_command_line must create "note" in this buffer
            // before it calls fill_view.
            gtk_text_buffer_insert_with_tags_by_name(buffer, &end, note.c_str(), -1, "note",
                                                     nullptr);
        }
        gtk_text_buffer_insert(buffer, &end, "\n", -1);
    }
}

// Copying leaves the dialog open; any other response destroys it, including the one GTK sends when
// the window is closed by its title bar.
void preview_response(GtkDialog* dialog, gint response, gpointer) {
    if (response != kCopyResponse) {
        gtk_widget_destroy(GTK_WIDGET(dialog));
        return;
    }
    // The line as the view was opened with, so the copy is what the user reads.
    const char* line = static_cast<const char*>(g_object_get_data(G_OBJECT(dialog), kCopyKey));
    // The clipboard takes its own copy of the text, so it does not depend on the dialog's string
    // staying alive.
    gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(dialog), GDK_SELECTION_CLIPBOARD),
                           line, -1);
}

} // namespace

std::vector<PreviewLine> command_preview(GuiState* gui) {
    std::vector<PreviewLine> lines;
    if (gui->rom_path == nullptr)
        return lines;
    LaunchCommand command = launch_command(gui);
    std::map<std::string, std::string> overrides;
    // Keyed by option name, so that the notes loop below can find the file that overrides each
    // option.
    for (auto& [option, file] : command_overrides(gui, command)) {
        g_autofree gchar* where = g_filename_display_name(file.c_str());
        overrides[option] = where;
    }
    // The indexes below rely on this layout: the program at 0, option i as a name at 1 + 2i and a
    // value at 2 + 2i, then the rest. With two options the pairs are 1, 2 and 3, 4, and the other
    // arguments start at 5.
    std::vector<std::string> args = shown_arguments(command);
    // The program, then each option's name and value on a line of their own, then the rest.
    lines.push_back({{args[0]}, ""});
    for (size_t i = 0; i < command.options.size(); ++i)
        lines.push_back({{args[1 + 2 * i], args[2 + 2 * i]}, ""});
    for (size_t i = 1 + 2 * command.options.size(); i < args.size(); ++i)
        lines.push_back({{args[i]}, ""});
    for (size_t i = 0; i < command.options.size(); ++i) {
        const std::string& name = command.options[i].first;
        std::string note = option_origin_text(change_origin(option_record(gui), name.c_str()));
        auto file = overrides.find(name);
        // An option can have both an origin and an overriding file; the two texts are then joined
        // with "; ". If it has neither, the note stays empty and fill_view adds no arrow.
        if (file != overrides.end()) {
            if (!note.empty())
                note += "; ";
            note += "эмулятор заменит значением из " + file->second;
        }
        lines[1 + i].note = note;
    }
    return lines;
}

// Joins the arguments of all lines in order and quotes them together as one command. The notes are
// left out, as they are not part of it.
std::string command_preview_copy(const std::vector<PreviewLine>& lines) {
    std::vector<std::string> args;
    for (const PreviewLine& line : lines)
        args.insert(args.end(), line.arguments.begin(), line.arguments.end());
    // The clipboard holds text: bytes of a name that are not UTF-8 are replaced, as shown.
    g_autofree gchar* text = g_utf8_make_valid(shell_line(args).c_str(), -1);
    return text;
}

GtkWidget* command_preview_window(GuiState* gui) {
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(gui->main_window), kWindowKey));
}

void show_command_line(GtkMenuItem*, GuiState* gui) {
    // One view at a time; a second request shows the line as it is now.
    if (GtkWidget* old = command_preview_window(gui))
        gtk_widget_destroy(old);
    // By now any old dialog has been destroyed and its forget_window has cleared the shared key.
    // Destroying it after the new dialog is stored would wipe the new pointer.
    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        "Командная строка следующего запуска", GTK_WINDOW(gui->main_window),
        GTK_DIALOG_DESTROY_WITH_PARENT, nullptr, nullptr);
    GtkWidget* copy = gtk_dialog_add_button(GTK_DIALOG(dialog), "Копировать", kCopyResponse);
    gtk_widget_set_name(copy, "commandlinecopy");
    gtk_widget_set_tooltip_text(copy, "Скопировать всю команду одной строкой для оболочки; "
                                      "пароль и ключ игры остаются скрытыми.");
    gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 720, 400);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    // Long values and notes wrap: nothing lies beyond the right edge.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    GtkWidget* view = gtk_text_view_new();
    gtk_widget_set_name(view, "commandlineview");
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_indent(GTK_TEXT_VIEW(view), -24); // a wrapped line's rest stands in
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 24);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_text_buffer_create_tag(buffer, "note", "foreground", "#806000", "style", PANGO_STYLE_ITALIC,
                               nullptr);
    PangoFontDescription* mono = pango_font_description_from_string("Monospace");
    gtk_widget_modify_font(view, mono);
    // The widget keeps its own copy of the font, so the description is freed here.
    pango_font_description_free(mono);
    // Built once for both the view and the copy, so the two agree even if settings change while
    // the dialog is open.
    const std::vector<PreviewLine> lines = command_preview(gui);
    fill_view(buffer, lines);
    // With no game selected the list is empty: the view shows kNoGame and there is nothing to
    // copy.
    gtk_widget_set_sensitive(copy, !lines.empty());
    // The dialog owns this string and frees it with g_free when it is finalized.
    g_object_set_data_full(G_OBJECT(dialog), kCopyKey,
                           g_strdup(command_preview_copy(lines).c_str()), g_free);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), scroll, TRUE, TRUE,
                       0);
    g_signal_connect(dialog, "response", G_CALLBACK(preview_response), nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(forget_window), gui);
    g_object_set_data(G_OBJECT(gui->main_window), kWindowKey, dialog);
    gtk_widget_show_all(dialog);
}
