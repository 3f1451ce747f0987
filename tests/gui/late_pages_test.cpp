// The parts of the window built only when first shown: before that their options still reach
// the emulator; once shown they look and act as if built with the window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "harness.h"
#include "launch/launch.h"
#include "prefs/prefs.h"
#include "prefs_helpers.h"
#include "shell/gui_state.h"
#include "shell/pieces.h"

namespace {

constexpr int kSettingsTab = 1;
constexpr int kLogsTab = 3;
constexpr int kVideoSection = 1;
constexpr int kAudioSection = 2;

std::string argument_of(GuiState* gui, const std::string& name) {
    std::vector<std::string> args;
    for (const auto& [option, value] : launch_command(gui).options) {
        args.push_back(option);
        args.push_back(value);
    }
    return argument_after(args, name);
}

void show_section(App& app, int section) {
    GuiState* gui = app.gui();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(gui->global_notebook), section);
    gtk_notebook_set_current_page(
        GTK_NOTEBOOK(gtk_builder_get_object(gui->main_builder, "notebook1")), kSettingsTab);
}

GtkWidget* built_widget(App& app, const char* id) {
    GObject* object = gtk_builder_get_object(app.gui()->main_builder, id);
    return object != nullptr ? GTK_WIDGET(object) : nullptr;
}

} // namespace

TEST(LatePages, ASectionNotShownYetPassesItsOptionsAndShowsThemWhenFirstShown) {
    Sandbox box;
    box.prepare_emulator_files();
    prefs_test::write_path(box.prefs_file(), "[Emulator]\n-sound.volume=42\n");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    GuiState* gui = app.gui();
    // The tab's content waits hidden, so that GTK does not lay it out before it is shown.
    GtkWidget* content = built_widget(app, "hbox_global");
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(content));
    // Neither the section nor its widgets exist yet; its changed option is passed all the same.
    EXPECT_FALSE(piece_built(gui, "settings-audio"));
    EXPECT_EQ(built_widget(app, "-sound.volume"), nullptr);
    EXPECT_EQ(argument_of(gui, "-sound.volume"), "42");

    show_section(app, kAudioSection);
    EXPECT_TRUE(gtk_widget_get_visible(content));
    EXPECT_TRUE(piece_built(gui, "settings-audio"));
    GtkWidget* volume = built_widget(app, "-sound.volume");
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(run_until([volume] { return gtk_widget_get_mapped(volume); }));
    EXPECT_DOUBLE_EQ(gtk_range_get_value(GTK_RANGE(volume)), 42.0);
    EXPECT_TRUE(app.changed("-sound.volume"));
    EXPECT_EQ(argument_of(gui, "-sound.volume"), "42");
    // Its driver list is the one the version offers, filled once.
    GtkWidget* driver = built_widget(app, "-sound.driver");
    ASSERT_NE(driver, nullptr);
    const std::vector<std::string> rows =
        text_column(gtk_combo_box_get_model(GTK_COMBO_BOX(driver)), 0, "");
    EXPECT_FALSE(rows.empty());
    show_section(app, kVideoSection);
    show_section(app, kAudioSection);
    EXPECT_EQ(text_column(gtk_combo_box_get_model(GTK_COMBO_BOX(driver)), 0, ""), rows);
    // Shown, moved and unchanged: nothing was recorded by building it.
    EXPECT_FALSE(app.changed("-sound.driver"));
    EXPECT_EQ(app.quit(), 0);
}

TEST(LatePages, APageFirstShownAfterTooltipsWereTurnedOffHasNone) {
    Sandbox box;
    box.prepare_emulator_files();
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkToggleButton* tips = GTK_TOGGLE_BUTTON(app.settings_widget("showtooltips"));
    ASSERT_TRUE(gtk_toggle_button_get_active(tips));
    gtk_toggle_button_set_active(tips, FALSE);
    ASSERT_FALSE(piece_built(app.gui(), "settings-video"));

    show_section(app, kVideoSection);
    GtkWidget* fullscreen = built_widget(app, "-video.fs");
    ASSERT_NE(fullscreen, nullptr);
    g_autofree gchar* tip = gtk_widget_get_tooltip_text(fullscreen);
    EXPECT_NE(tip, nullptr); // the text stays, for when they are turned on again
    EXPECT_FALSE(gtk_widget_get_has_tooltip(fullscreen));
    // The Windows-only switch stays hidden on a page built late too.
    EXPECT_FALSE(gtk_widget_get_visible(built_widget(app, "-video.disable_composition")));
    gtk_toggle_button_set_active(tips, TRUE);
    EXPECT_TRUE(gtk_widget_get_has_tooltip(fullscreen));
    EXPECT_EQ(app.quit(), 0);
}

TEST(LatePages, TheInputDialogIsBuiltWhenFirstOpened) {
    Sandbox box;
    box.prepare_emulator_files();
    App app;
    ASSERT_EQ(app.status(), 0);
    GuiState* gui = app.gui();
    EXPECT_EQ(gui->input_dialog, nullptr);
    EXPECT_FALSE(piece_built(gui, "inputdialog"));
    ASSERT_TRUE(select_system(app, "-nes"));
    gtk_button_clicked(GTK_BUTTON(app.main_widget("inputbutton")));
    ASSERT_NE(gui->input_dialog, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(gui->input_dialog));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(gui->input_dialog)),
              GTK_WINDOW(gui->main_window));
    EXPECT_EQ(app.quit(), 0);
}

TEST(LatePages, TheLogsTabIsBuiltWhenFirstShownWithEverythingLoggedBefore) {
    Sandbox box;
    box.prepare_emulator_files();
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    GuiState* gui = app.gui();
    EXPECT_FALSE(piece_built(gui, "logs"));
    EXPECT_EQ(built_widget(app, "textview2"), nullptr);
    const std::string logged = app.frontend_log();
    ASSERT_FALSE(logged.empty()); // start-up writes to the log before its tab exists

    gtk_notebook_set_current_page(GTK_NOTEBOOK(built_widget(app, "notebook1")), kLogsTab);
    EXPECT_TRUE(piece_built(gui, "logs"));
    GtkWidget* view = built_widget(app, "textview2");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(run_until([view] { return gtk_widget_get_mapped(view); }));
    EXPECT_EQ(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), gui->frontend_log);
    EXPECT_EQ(gtk_text_view_get_buffer(GTK_TEXT_VIEW(built_widget(app, "textview1"))),
              gui->emulator_log);
    EXPECT_EQ(app.frontend_log(), logged);
    EXPECT_EQ(app.quit(), 0);
}

TEST(LatePages, TheNetplaySectionsHostsAndConnectSwitchWorkBeforeItIsBuilt) {
    Sandbox box;
    box.prepare_emulator_files();
    prefs_test::write_path(box.prefs_file(), "[GUI]\nConnect=true\nHosts=b.example;a.example;\n");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    GuiState* gui = app.gui();
    EXPECT_FALSE(piece_built(gui, "settings-netplay"));
    EXPECT_EQ(gui->host_combo, nullptr);
    // The switch reaches the launch, and the preferences keep both, unbuilt as they are.
    EXPECT_TRUE(launch_command(gui).connect);
    gsize length = 0;
    g_autofree gchar* saved = prefs_file_text(gui, &length);
    ASSERT_NE(saved, nullptr);
    EXPECT_NE(std::string(saved).find("\nConnect=true\n"), std::string::npos) << saved;
    EXPECT_NE(std::string(saved).find("\nHosts=b.example;a.example;\n"), std::string::npos)
        << saved;
    EXPECT_FALSE(piece_built(gui, "settings-netplay"));

    show_section(app, 0);
    EXPECT_TRUE(piece_built(gui, "settings-netplay"));
    ASSERT_NE(gui->host_combo, nullptr);
    EXPECT_EQ(text_column(gtk_combo_box_get_model(GTK_COMBO_BOX(gui->host_combo)), 0),
              (std::vector<std::string>{"b.example", "a.example"}));
    GtkWidget* connect = built_widget(app, "connect");
    ASSERT_NE(connect, nullptr);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(connect)));
    // Built, the switch itself decides.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(connect), FALSE);
    EXPECT_FALSE(launch_command(gui).connect);
    EXPECT_EQ(app.quit(), 0);
    EXPECT_NE(prefs_test::read_path(box.prefs_file()).find("\nConnect=false\n"), std::string::npos);
}
