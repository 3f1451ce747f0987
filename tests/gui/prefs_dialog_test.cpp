// The preferences dialog, the tooltip switch, the systems shown, and the About box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "prefs/prefs_dialog.h"
#include "prefs_helpers.h"

namespace {

using namespace prefs_test;

// Drives a freshly started application through its menu items and dialog widgets, then reads the
// result back from GuiState, the GtkBuilder documents and GTK itself. The fixture builds a new
// Sandbox and App for each test, so ticked boxes, hidden systems and the launch action start
// afresh every time. Steps that need a window on screen first wait in run_until until it is
// mapped, while clicks are checked right after they are made.
class PrefsDialog : public testing::Test {
  protected:
    // The emulator files go in before App is constructed, because its status is read straight
    // afterwards. A fatal failure here makes googletest skip the test body.
    void SetUp() override {
        box_.prepare_emulator_files();
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
    }
    GuiState* gui() { return app_->gui(); }
    GtkWidget* dialog() { return gui()->prefs_dialog; }
    void activate(const char* menu_item) {
        gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget(menu_item)));
    }
    void delete_window(GtkWidget* window) {
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        // gdk_event_free drops the event's reference to its window, so the event needs one of its
        // own. The widget must be realized by now, or it has no GDK window.
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
        event->any.send_event = TRUE;
        // GTK emits delete-event for this and destroys the window unless a handler claims the
        // event.
        gtk_main_do_event(event);
        gdk_event_free(event);
    }

    Sandbox box_;
    // Declared after box_, so it is destroyed first, while the sandbox still exists.
    std::unique_ptr<App> app_;
};

TEST_F(PrefsDialog, OpensFromTheMenuAndCloseOnlyHidesIt) {
    GtkWidget* window = dialog();
    // GLib sets the variable to null when the window is disposed, so the check after the close
    // button can tell a hidden dialog from a destroyed one.
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    EXPECT_FALSE(gtk_widget_get_visible(window));
    activate("Preferences");
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(window); }));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Параметры");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), GTK_WINDOW(gui()->main_window));

    // This click turns the box off. Finding it still off after two closes shows that the dialog
    // keeps the state of its widgets.
    gtk_button_clicked(GTK_BUTTON(app_->settings_widget("remembersize")));
    gtk_button_clicked(GTK_BUTTON(app_->settings_widget("button1"))); // "Закрыть"
    EXPECT_FALSE(gtk_widget_get_visible(window));

    activate("Preferences");
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(window); }));
    delete_window(window); // the window's close button
    flush_events();
    ASSERT_NE(window, nullptr) << "the dialog was destroyed";
    EXPECT_FALSE(gtk_widget_get_visible(window));

    activate("Preferences");
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(window); }));
    EXPECT_EQ(window, app_->settings_widget("dialog1"));
    EXPECT_FALSE(
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(app_->settings_widget("remembersize"))));
    // The weak pointer refers to a local variable; left registered, it would be written to after
    // the test returned, when the window is destroyed.
    g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    gtk_widget_hide(window);
}

// Every widget of a document that carries a tooltip text, with its has-tooltip state.
std::vector<std::pair<GtkWidget*, bool>> tooltip_widgets(GtkBuilder* builder) {
    std::vector<std::pair<GtkWidget*, bool>> out;
    GSList* objects = gtk_builder_get_objects(builder);
    for (GSList* l = objects; l; l = l->next) {
        if (!GTK_IS_WIDGET(l->data))
            continue;
        // The text is kept apart from the has-tooltip flag, so a widget whose tooltip is switched
        // off is still found here. The string is a copy to free.
        gchar* tip = gtk_widget_get_tooltip_text(GTK_WIDGET(l->data));
        if (tip != nullptr)
            out.emplace_back(GTK_WIDGET(l->data), gtk_widget_get_has_tooltip(GTK_WIDGET(l->data)));
        g_free(tip);
    }
    // Only the list belongs to the caller; the builder keeps its objects.
    g_slist_free(objects);
    return out;
}

// Counts the widgets with a tooltip text whose flag equals `on`: each comparison adds 0 or 1, so
// passing false counts those switched off.
size_t count_with_tooltip(GtkBuilder* builder, bool on) {
    size_t n = 0;
    for (const auto& [widget, has] : tooltip_widgets(builder))
        n += has == on;
    return n;
}

TEST_F(PrefsDialog, TooltipSwitchCoversAllThreeDocuments) {
    GtkBuilder* builders[] = {gui()->main_builder, gui()->system_builder, gui()->settings_builder};
    std::vector<size_t> totals;
    for (GtkBuilder* b : builders) {
        totals.push_back(tooltip_widgets(b).size());
        // Without this, a document with no tooltips would pass the later checks as 0 == 0.
        EXPECT_GT(totals.back(), 0u);
        EXPECT_EQ(count_with_tooltip(b, true), totals.back());
    }
    // A widget without a tooltip text is left as it is.
    GtkWidget* plain = app_->settings_widget("remembersize");
    // With the flag on but no text, this widget shows whether the switch goes by the text: code
    // that cleared the flag everywhere would turn it off too.
    gtk_widget_set_has_tooltip(plain, TRUE);

    GtkWidget* check = app_->settings_widget("showtooltips");
    gtk_button_clicked(GTK_BUTTON(check));
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(count_with_tooltip(builders[i], false), totals[i]);
    }
    EXPECT_FALSE(gtk_widget_get_has_tooltip(check)); // its own tooltip goes too
    EXPECT_FALSE(gtk_widget_get_has_tooltip(app_->main_widget("cbpath")));
    EXPECT_TRUE(gtk_widget_get_has_tooltip(plain));

    // The second click must restore the same totals, and the text read below shows that switching
    // off did not erase it.
    gtk_button_clicked(GTK_BUTTON(check));
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(count_with_tooltip(builders[i], true), totals[i]);
    }
    gchar* tip = gtk_widget_get_tooltip_text(check);
    EXPECT_STREQ(tip, "Всплывающие подсказки полезны, но иногда они могут быть раздражающими.\n"
                      "Вы можете отключить их здесь.");
    g_free(tip);
}

TEST_F(PrefsDialog, LaunchActionFollowsTheClickedRadioButton) {
    // Activating one radio button also deactivates another, and both emit "toggled", so the action
    // has to follow the one that ends up active. The repeated entries click a button that is
    // already active, which must change nothing: the action runs 0, 2, 2, 1, 0, 0, 1, 2.
    const struct {
        const char* button;
        int action;
    } clicks[] = {{"rbhide", 2},    {"rbhide", 2},     {"rbminimize", 1}, {"rbnothing", 0},
                  {"rbnothing", 0}, {"rbminimize", 1}, {"rbhide", 2}};
    EXPECT_EQ(gui()->launch_action, 0);
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.button);
        gtk_button_clicked(GTK_BUTTON(app_->settings_widget(c.button)));
        EXPECT_EQ(gui()->launch_action, c.action);
        EXPECT_TRUE(
            gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(app_->settings_widget(c.button))));
    }
}

TEST_F(PrefsDialog, HidingSystemsKeepsBothListsInStepAndSelectsTheFirstVisible) {
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(gui()->system_view));
    // Select the NES, then hide it: the first visible system takes its place.
    GtkTreeIter iter;
    GtkTreeModel* listed = gtk_tree_view_get_model(GTK_TREE_VIEW(gui()->system_view));
    // Nothing is hidden yet, so row 4 of the filtered list is also row 4 of the dialog's list.
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(listed, &iter, nullptr, 4));
    gtk_tree_selection_select_iter(selection, &iter);
    ASSERT_EQ(system_selected_name(*app_), "Nintendo Entertainment System/Famicom");
    // The path counts rows of the dialog's list, which keeps hidden systems, so "0" still means
    // Lynx after Lynx is hidden.
    click_visible(*app_, "4");
    EXPECT_EQ(system_selected_name(*app_), "Atari Lynx");
    click_visible(*app_, "0"); // the first visible one: the next takes over
    EXPECT_EQ(system_selected_name(*app_), "GameBoy (Color)");
    // Rows 0 and 4 of the 17 are now off, which leaves 15 in the filtered list.
    std::vector<bool> shown(17, true);
    shown[0] = shown[4] = false;
    EXPECT_EQ(systems_shown(*app_), shown);
    EXPECT_EQ(systems_ticked(*app_), shown);
    EXPECT_EQ(systems_listed(*app_).size(), 15u);

    // Showing one again also selects the first visible, which is now Lynx again.
    click_visible(*app_, "0");
    EXPECT_EQ(system_selected_name(*app_), "Atari Lynx");
    EXPECT_TRUE(gtk_widget_get_visible(gui()->system_notebook));
}

TEST_F(PrefsDialog, HidingEverySystemHidesTheSettingsUntilOneIsShownAgain) {
    // Going from the top down, each click hides the first system still visible, until no row is
    // left to select.
    for (int row = 0; row < 17; ++row)
        click_visible(*app_, std::to_string(row).c_str());
    EXPECT_TRUE(systems_listed(*app_).empty());
    EXPECT_EQ(system_selected_name(*app_), "");
    EXPECT_FALSE(gtk_widget_get_visible(gui()->system_notebook));
    EXPECT_EQ(systems_ticked(*app_), std::vector<bool>(17, false));

    // Row 15 of the dialog's list becomes the sole row of the filtered one, so the two positions
    // differ here.
    click_visible(*app_, "15");
    EXPECT_EQ(systems_listed(*app_), std::vector<std::string>{"Virtual Boy"});
    EXPECT_EQ(system_selected_name(*app_), "Virtual Boy");
    EXPECT_TRUE(gtk_widget_get_visible(gui()->system_notebook));
}

TEST_F(PrefsDialog, TogglePathsThatNameNoRowAreIgnored) {
    // The rows are 0 to 16, so "17" is just past the end. Read as plain numbers, "" and "abc"
    // could pass for row 0 and "1:2" for row 1, while the last path is too large for 64 bits.
    for (const char* path : {"17", "-1", "", "abc", "1:2", "99999999999999999999"}) {
        SCOPED_TRACE(path);
        click_visible(*app_, path);
        // All paths share one application, so a system toggled by mistake would also fail the
        // cases after it.
        EXPECT_EQ(systems_shown(*app_), std::vector<bool>(17, true));
        EXPECT_EQ(systems_ticked(*app_), std::vector<bool>(17, true));
    }
}

// Looks the box up by type among the top-level windows and returns null when there is none. The
// list is freed, but the windows in it are not owned here.
GtkWidget* find_about() {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next)
        if (GTK_IS_ABOUT_DIALOG(l->data))
            found = GTK_WIDGET(l->data);
    g_list_free(windows);
    return found;
}

TEST_F(PrefsDialog, AboutShowsOurProgramAndIsOnlyHiddenWhenClosed) {
    activate("imagemenuitem10");
    GtkWidget* about = nullptr;
    // The lookup is repeated on every pass, as the box may not exist yet; the null test keeps
    // gtk_widget_get_mapped from being called without a widget.
    ASSERT_TRUE(run_until([&] { return (about = find_about()) && gtk_widget_get_mapped(about); }));
    GtkAboutDialog* box = GTK_ABOUT_DIALOG(about);
    EXPECT_STREQ(gtk_about_dialog_get_program_name(box), "Rovena QEL");
    EXPECT_STREQ(gtk_about_dialog_get_version(box), "0.9");
    const gchar* const* authors = gtk_about_dialog_get_authors(box);
    ASSERT_NE(authors, nullptr);
    EXPECT_STREQ(authors[0], "Разработчики Rovena QEL");
    // The array ends with a null pointer, so this allows exactly one author.
    EXPECT_EQ(authors[1], nullptr);
    std::vector<std::string> comments = lines_of(gtk_about_dialog_get_comments(box));
    // Fatal, because the lines are indexed below: three texts with an empty line between each two.
    ASSERT_EQ(comments.size(), 5u);
    EXPECT_EQ(comments[0], "Оболочка (GUI) для эмулятора Mednafen");
    EXPECT_EQ(comments[1], "");
    EXPECT_FALSE(comments[2].empty()); // the group's name
    EXPECT_EQ(comments[3], "");
    EXPECT_FALSE(comments[4].empty()); // what the group does
    // No web address anywhere until the project has one.
    EXPECT_EQ(std::string(gtk_about_dialog_get_comments(box)).find("://"), std::string::npos);
    EXPECT_EQ(gtk_about_dialog_get_website(box), nullptr);
    const std::string license = gtk_about_dialog_get_license(box);
    EXPECT_NE(license.find("GPL-2.0-or-later"), std::string::npos) << license;
    EXPECT_NE(license.find("версии 2 либо (по вашему выбору) любой более поздней"),
              std::string::npos);
    EXPECT_TRUE(gtk_about_dialog_get_wrap_license(box));
    // Compares pointers: the logo has to be the very pixbuf the GUI holds, not an equal copy.
    EXPECT_EQ(gtk_about_dialog_get_logo(box), gui()->app_icon);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(about)), GTK_WINDOW(gui()->main_window));

    // Emits the dialog's response signal directly, without a button being clicked.
    gtk_dialog_response(GTK_DIALOG(about), GTK_RESPONSE_CANCEL);
    flush_events();
    EXPECT_FALSE(gtk_widget_get_visible(about));
    activate("imagemenuitem10");
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(about); }));
    EXPECT_EQ(find_about(), about); // the same box again
    gtk_widget_hide(about);
}

} // namespace
