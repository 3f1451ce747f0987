// Helpers of the binding, navigation and launch tests: choosing a system or a game the way the
// lists do, and driving combo boxes by their row texts.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "harness.h"

namespace settings_test {

using ::select_system;

// Makes the row whose column-0 text is `text` active; false when there is none.
inline bool set_combo_text(GtkWidget* combo, const std::string& text) {
    return choose_combo_row(combo, text);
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
