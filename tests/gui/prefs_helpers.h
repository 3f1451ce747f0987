// Small helpers shared by the preferences GUI tests.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace prefs_test {

inline std::vector<bool> bool_column(GtkTreeModel* model, int column) {
    std::vector<bool> out;
    GtkTreeIter iter;
    for (bool more = model && gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        gboolean value = FALSE;
        gtk_tree_model_get(model, &iter, column, &value, -1);
        out.push_back(value != FALSE);
    }
    return out;
}

// "shown" of the main document's systems store, and "Show" of the dialog's list.
inline std::vector<bool> systems_shown(App& app) {
    return bool_column(
        GTK_TREE_MODEL(gtk_builder_get_object(app.gui()->main_builder, "liststore3")), 3);
}
inline std::vector<bool> systems_ticked(App& app) {
    return bool_column(gtk_tree_view_get_model(GTK_TREE_VIEW(app.settings_widget("se_treeview"))),
                       1);
}
// Names in the systems list as the user sees it (through the filter).
inline std::vector<std::string> systems_listed(App& app) {
    return text_column(gtk_tree_view_get_model(GTK_TREE_VIEW(app.gui()->system_view)), 0);
}
// The name of the selected row of the systems list, or "" when none is.
inline std::string system_selected_name(App& app) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    GtkTreeSelection* selection =
        gtk_tree_view_get_selection(GTK_TREE_VIEW(app.gui()->system_view));
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return "";
    gchar* name = nullptr;
    gtk_tree_model_get(model, &iter, 0, &name, -1);
    std::string out = name ? name : "";
    g_free(name);
    return out;
}

// Clicks the "Visible" check box of one row of the dialog's systems list. The path is given as
// it stands, rows that do not exist included; a missing column or check box is a failure.
inline void click_visible(App& app, const char* path) {
    GObject* column = gtk_builder_get_object(app.gui()->settings_builder, "Visible");
    if (!GTK_IS_CELL_LAYOUT(column)) {
        ADD_FAILURE() << "no column \"Visible\" in the settings document";
        return;
    }
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    GtkCellRenderer* toggle = nullptr;
    for (GList* l = cells; l; l = l->next)
        if (GTK_IS_CELL_RENDERER_TOGGLE(l->data))
            toggle = GTK_CELL_RENDERER(l->data);
    g_list_free(cells);
    if (toggle == nullptr) {
        ADD_FAILURE() << "the column \"Visible\" has no check box to click";
        return;
    }
    g_signal_emit_by_name(toggle, "toggled", path);
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

inline std::string read_path(const std::string& path) {
    gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr))
        return "(unreadable)";
    std::string out(text, length);
    g_free(text);
    return out;
}

inline void write_path(const std::string& path, const std::string& text) {
    gchar* folder = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(folder, 0700);
    g_free(folder);
    g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr);
}

} // namespace prefs_test
