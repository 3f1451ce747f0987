// Helpers of the binding, navigation and launch tests: choosing a system or a game the way the
// lists do, and driving combo boxes by their row texts.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "harness.h"

namespace settings_test {

// Selects the row of the systems list whose id (column 1) is `id`; false when it is not shown.
inline bool select_system(App& app, const char* id) {
    GtkTreeView* view = GTK_TREE_VIEW(app.gui()->system_view);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar* row_id = nullptr;
        gtk_tree_model_get(model, &iter, 1, &row_id, -1);
        bool match = row_id != nullptr && std::string(row_id) == id;
        g_free(row_id);
        if (match) {
            // Selecting the selected row again emits nothing: the list unselects first, as a
            // click on another row and back would.
            gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(view));
            gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &iter);
            return true;
        }
    }
    return false;
}

// Makes the row whose column-0 text is `text` active; false when there is none.
inline bool set_combo_text(GtkWidget* combo, const std::string& text) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar* row = nullptr;
        gtk_tree_model_get(model, &iter, 0, &row, -1);
        bool match = row != nullptr && text == row;
        g_free(row);
        if (match) {
            gtk_combo_box_set_active_iter(GTK_COMBO_BOX(combo), &iter);
            return true;
        }
    }
    return false;
}

// Column-0 text of the active row, "" when none is active.
inline std::string combo_text(GtkWidget* combo) {
    GtkTreeIter iter;
    if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo), &iter))
        return "";
    gchar* text = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), &iter, 0, &text, -1);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

inline double adjustment_value(GtkWidget* widget) {
    GtkAdjustment* adjustment = nullptr;
    g_object_get(widget, "adjustment", &adjustment, nullptr);
    double value = gtk_adjustment_get_value(adjustment);
    g_object_unref(adjustment);
    return value;
}

inline void set_adjustment_value(GtkWidget* widget, double value) {
    GtkAdjustment* adjustment = nullptr;
    g_object_get(widget, "adjustment", &adjustment, nullptr);
    gtk_adjustment_set_value(adjustment, value);
    g_object_unref(adjustment);
}

inline std::string value_or(App& app, const char* key, const char* absent = "(absent)") {
    const char* value = app.value(key);
    return value ? value : absent;
}

// A widget of either document.
inline GtkWidget* any_widget(App& app, const char* id) {
    GtkWidget* widget = app.main_widget(id);
    return widget ? widget : app.system_widget(id);
}

} // namespace settings_test
