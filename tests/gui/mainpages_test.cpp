// The global settings pages of the main window after the real start-up: a combo showing the
// configured row, read-only path entries, masked netplay secrets.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "harness.h"

namespace {

// Starts the App on a Sandbox and reads the settings widgets back through main_widget. The sound
// rate test builds a new Sandbox and App for each case, because the configured line has to be in
// place before App is constructed. The fixture's tests share one App made once for the suite, with
// SetUp checking its start-up status before each body runs. active_text gives the text a combo
// shows, taken from column 0 of its active row.
std::string active_text(GtkComboBox* combo) {
    GtkTreeIter iter;
    // With no active row the iterator is not set, so the empty string is returned before anything
    // reads it.
    if (!gtk_combo_box_get_active_iter(combo, &iter))
        return {};
    gchar* text = nullptr;
    // gtk_tree_model_get hands back a copy of the string; it is freed below once std::string has
    // its own.
    gtk_tree_model_get(gtk_combo_box_get_model(combo), &iter, 0, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

TEST(MainPages, SoundRateShowsTheConfiguredRowOrKeepsItsOwn) {
    struct Case {
        const char* configured;
        int row;
        const char* shown;
    };
    // A rate the list lacks leaves the document's row, and the stored text as it was.
    const Case cases[] = {{"44100", 2, "44100"}, {"11025", 3, "48000"}, {"192000", 5, "192000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        Sandbox box;
        box.prepare_emulator_files();
        box.set_cfg_line("sound.rate", c.configured);
        App app;
        ASSERT_EQ(app.status(), 0);
        GtkComboBox* rate = GTK_COMBO_BOX(app.main_widget("-sound.rate"));
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(gtk_combo_box_get_active(rate), c.row);
        EXPECT_EQ(active_text(rate), c.shown);
        // The shown row and the stored value may differ: for 11025 the combo shows 48000 while the
        // value stays 11025. Filling the combo at start-up must not count as an edit either.
        EXPECT_STREQ(app.value("sound.rate"), c.configured);
        EXPECT_FALSE(app.changed("-sound.rate"));
    }
}

// One start-up serves the checks below; none of them depends on another's edits.
class StartedMainPages : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        box_ = std::make_unique<Sandbox>();
        box_->prepare_emulator_files();
        box_->set_cfg_line("filesys.path_sav", "/games/sav");
        app_ = std::make_unique<App>();
    }
    // The App goes first, while the Sandbox it was started on still exists.
    static void TearDownTestSuite() {
        app_.reset();
        box_.reset();
    }
    // A fatal failure in SetUp makes gtest skip the test body, so no test touches widgets of an
    // App that failed to start.
    void SetUp() override { ASSERT_EQ(app_->status(), 0); }

    static std::unique_ptr<Sandbox> box_;
    static std::unique_ptr<App> app_;
};
std::unique_ptr<Sandbox> StartedMainPages::box_;
std::unique_ptr<App> StartedMainPages::app_;

TEST_F(StartedMainPages, PathEntriesCannotBeTypedInto) {
    const char* const paths[] = {"-filesys.path_cheat",    "-filesys.path_firmware",
                                 "-filesys.path_movie",    "-filesys.path_palette",
                                 "-filesys.path_pgconfig", "-filesys.path_sav",
                                 "-filesys.path_snap",     "-filesys.path_state"};
    for (const char* id : paths) {
        GtkWidget* entry = app_->main_widget(id);
        ASSERT_TRUE(GTK_IS_ENTRY(entry)) << id;
        EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(entry))) << id;
    }

    // A key typed into the focused entry would replace its selected text.
    app_->show();
    // The entry is mapped only while both notebooks show the pages around it, and the focus check
    // below needs it mapped.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->main_widget("notebook1")), 1);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->gui()->global_notebook), 7);
    GtkWidget* sav = app_->main_widget("-filesys.path_sav");
    ASSERT_TRUE(run_until([sav] { return gtk_widget_get_mapped(sav); }));
    ASSERT_STREQ(gtk_entry_get_text(GTK_ENTRY(sav)), "/games/sav");
    gtk_widget_grab_focus(sav);
    ASSERT_TRUE(gtk_widget_is_focus(sav));
    ASSERT_TRUE(gtk_test_widget_send_key(sav, GDK_x, GdkModifierType(0)));
    ASSERT_TRUE(gtk_test_widget_send_key(sav, GDK_BackSpace, GdkModifierType(0)));
    flush_events();
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(sav)), "/games/sav");
    EXPECT_FALSE(app_->changed("-filesys.path_sav"));
}

TEST_F(StartedMainPages, NetplaySecretsAreDrawnAsBullets) {
    for (const char* id : {"-netplay.password", "-netplay.gamekey"}) {
        SCOPED_TRACE(id);
        GtkEntry* entry = GTK_ENTRY(app_->main_widget(id));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(entry)));
        // Five letters must give five bullets in the layout, while the entry's own text stays
        // readable to the code.
        gtk_entry_set_text(entry, "tajna");
        // What the entry draws, not just its settings.
        EXPECT_STREQ(pango_layout_get_text(gtk_entry_get_layout(entry)), "•••••");
        EXPECT_STREQ(gtk_entry_get_text(entry), "tajna");
    }
    // The nick is shown as typed.
    GtkEntry* nick = GTK_ENTRY(app_->main_widget("-netplay.nick"));
    gtk_entry_set_text(nick, "ivan");
    EXPECT_STREQ(pango_layout_get_text(gtk_entry_get_layout(nick)), "ivan");
}

TEST_F(StartedMainPages, CompositionSwitchIsShown) {
    EXPECT_TRUE(gtk_widget_get_visible(app_->main_widget("-video.disable_composition")));
}

} // namespace
