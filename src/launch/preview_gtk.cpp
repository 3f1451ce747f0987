#include "launch/preview.h"

#include <map>

#include "launch/launch.h"
#include "settings/option_record.h"
#include "shell/gui_state.h"

namespace {

const char kWindowKey[] = "rovena-command-preview";
const char kNoGame[] = "Игра не выбрана: запускать нечего.";

void forget_window(GtkWidget*, GuiState* gui) {
    g_object_set_data(G_OBJECT(gui->main_window), kWindowKey, nullptr);
}

void fill_view(GtkTextBuffer* buffer, const std::vector<PreviewLine>& lines) {
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    if (lines.empty()) {
        gtk_text_buffer_insert(buffer, &end, kNoGame, -1);
        return;
    }
    for (const PreviewLine& line : lines) {
        // Arguments come from the disk and the configuration: the view takes UTF-8 only.
        g_autofree gchar* shown = g_utf8_make_valid(line.argument.c_str(), -1);
        gtk_text_buffer_insert(buffer, &end, shown, -1);
        if (!line.note.empty()) {
            std::string note = "    ← " + line.note;
            gtk_text_buffer_insert_with_tags_by_name(buffer, &end, note.c_str(), -1, "note",
                                                     nullptr);
        }
        gtk_text_buffer_insert(buffer, &end, "\n", -1);
    }
}

} // namespace

std::vector<PreviewLine> command_preview(GuiState* gui) {
    std::vector<PreviewLine> lines;
    if (gui->rom_path == nullptr)
        return lines;
    LaunchCommand command = launch_command(gui);
    std::map<std::string, std::string> overrides;
    for (auto& [option, file] : command_overrides(gui, command)) {
        g_autofree gchar* where = g_filename_display_name(file.c_str());
        overrides[option] = where;
    }
    std::vector<std::string> args = shown_arguments(command);
    for (const std::string& arg : args)
        lines.push_back({arg, ""});
    for (size_t i = 0; i < command.options.size(); ++i) {
        const std::string& name = command.options[i].first;
        std::string note = option_origin_text(change_origin(option_record(gui), name.c_str()));
        auto file = overrides.find(name);
        if (file != overrides.end()) {
            if (!note.empty())
                note += "; ";
            note += "эмулятор заменит значением из " + file->second;
        }
        lines[1 + 2 * i].note = note;
    }
    return lines;
}

GtkWidget* command_preview_window(GuiState* gui) {
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(gui->main_window), kWindowKey));
}

void show_command_line(GtkMenuItem*, GuiState* gui) {
    // One view at a time; a second request shows the line as it is now.
    if (GtkWidget* old = command_preview_window(gui))
        gtk_widget_destroy(old);
    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        "Командная строка следующего запуска", GTK_WINDOW(gui->main_window),
        GTK_DIALOG_DESTROY_WITH_PARENT, GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE, nullptr);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 640, 400);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    GtkWidget* view = gtk_text_view_new();
    gtk_widget_set_name(view, "commandlineview");
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_text_buffer_create_tag(buffer, "note", "foreground", "#806000", "style", PANGO_STYLE_ITALIC,
                               nullptr);
    PangoFontDescription* mono = pango_font_description_from_string("Monospace");
    gtk_widget_modify_font(view, mono);
    pango_font_description_free(mono);
    fill_view(buffer, command_preview(gui));
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), scroll, TRUE, TRUE,
                       0);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(forget_window), gui);
    g_object_set_data(G_OBJECT(gui->main_window), kWindowKey, dialog);
    gtk_widget_show_all(dialog);
}
