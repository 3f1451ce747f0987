// The input boxes of the systems in the running program: a port device and a mouse
// sensitivity recorded as the user sets them, devices from the configuration, and the box of
// the selected system in "inputbox".
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

std::string active_text(GtkWidget* combo) {
    GtkTreeIter iter;
    if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo), &iter))
        return "(no row)";
    gchar* text = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), &iter, 0, &text, -1);
    std::string result = text != nullptr ? text : "(null)";
    g_free(text);
    return result;
}

TEST(InputBoxes, ChoosingADeviceRecordsItsPortOption) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkWidget* port1 = app.system_widget("-nes.input.port1");
    GtkWidget* port2 = app.system_widget("-nes.input.port2");

    ASSERT_TRUE(choose_combo_row(port2, "zapper"));
    EXPECT_STREQ(app.value("nes.input.port2"), "zapper");
    EXPECT_EQ(app.changed_list(), std::vector<std::string>{"-nes.input.port2"});
    // Port 1 shows the same device list but keeps its own row and value.
    EXPECT_EQ(active_text(port1), "gamepad");
    EXPECT_STREQ(app.value("nes.input.port1"), "gamepad");
}

TEST(InputBoxes, DevicesFromTheConfiguration) {
    struct Case {
        const char* option;
        const char* configured;
        const char* shown;
    };
    const Case cases[] = {
        {"nes.input.fcexp", "4player", "4player"},
        {"md.input.port8", "gamepad6", "gamepad6"},
        // A device the list does not know stays stored as it is, under the initial row.
        {"psx.input.port1", "lightgun2000", "gamepad"},
    };
    Sandbox box;
    box.prepare_emulator_files();
    for (const Case& c : cases)
        box.set_cfg_line(c.option, c.configured);
    App app;
    ASSERT_EQ(app.status(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        std::string id = std::string("-") + c.option;
        EXPECT_EQ(active_text(app.system_widget(id.c_str())), c.shown);
        EXPECT_STREQ(app.value(c.option), c.configured);
    }
    EXPECT_TRUE(app.changed_list().empty());

    // Until the user picks a row; then the picked device is stored and the option changed.
    ASSERT_TRUE(choose_combo_row(app.system_widget("-psx.input.port1"), "dualshock"));
    EXPECT_STREQ(app.value("psx.input.port1"), "dualshock");
    EXPECT_EQ(app.changed_list(), std::vector<std::string>{"-psx.input.port1"});
}

TEST(InputBoxes, MouseSensitivityTypedAboveItsBoundIsStoredAsTheBound) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    ASSERT_TRUE(select_system(app, "-snes"));
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app.main_widget("notebook1")), 2);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app.main_widget("notebook3")), 3);
    GtkWidget* spin = app.system_widget("-snes.mouse_sensitivity");
    ASSERT_TRUE(run_until([spin] { return gtk_widget_get_mapped(spin); }));

    // Focus selects the whole text, so the typed digit replaces it; Enter makes it count.
    gtk_widget_grab_focus(spin);
    ASSERT_TRUE(gtk_test_widget_send_key(spin, GDK_3, GdkModifierType(0)));
    ASSERT_TRUE(
        run_until([spin] { return std::string(gtk_entry_get_text(GTK_ENTRY(spin))) == "3"; }));
    ASSERT_TRUE(gtk_test_widget_send_key(spin, GDK_Return, GdkModifierType(0)));
    ASSERT_TRUE(run_until([&app] { return app.changed("-snes.mouse_sensitivity"); }));

    EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)), 2.0);
    EXPECT_STREQ(app.value("snes.mouse_sensitivity"), "2.00");
    EXPECT_EQ(app.changed_list(), std::vector<std::string>{"-snes.mouse_sensitivity"});
}

TEST(InputBoxes, SelectedSystemShowsItsBoxAndOthersKeepTheirState) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkWidget* inputbox = app.main_widget("inputbox");

    // Every system of the list brings its own box, and only that one.
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(app.main_widget("systemlist")));
    GtkTreeIter iter;
    int systems = 0;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter), ++systems) {
        gchar* id = nullptr;
        gtk_tree_model_get(model, &iter, 1, &id, -1);
        std::string box_id = std::string(id + 1) + "inputbox";
        SCOPED_TRACE(box_id);
        g_free(id);
        gtk_tree_selection_select_iter(
            gtk_tree_view_get_selection(GTK_TREE_VIEW(app.main_widget("systemlist"))), &iter);
        GtkWidget* system_box = app.system_widget(box_id.c_str());
        ASSERT_NE(system_box, nullptr);
        EXPECT_EQ(children_of(inputbox), std::vector<GtkWidget*>{system_box});
    }
    EXPECT_EQ(systems, 17);

    ASSERT_TRUE(select_system(app, "-nes"));
    ASSERT_TRUE(choose_combo_row(app.system_widget("-nes.input.port2"), "zapper"));
    ASSERT_TRUE(select_system(app, "-gb"));
    // The GameBoy has no input options: an empty area above the button.
    GtkWidget* gb = app.system_widget("gbinputbox");
    EXPECT_EQ(children_of(inputbox), std::vector<GtkWidget*>{gb});
    EXPECT_TRUE(children_of(gb).empty());
    EXPECT_EQ(gtk_widget_get_parent(app.system_widget("nesinputbox")), nullptr);

    ASSERT_TRUE(select_system(app, "-nes"));
    EXPECT_EQ(active_text(app.system_widget("-nes.input.port2")), "zapper");
    EXPECT_STREQ(app.value("nes.input.port2"), "zapper");
}

} // namespace
