// The global settings pages of the main window after the real start-up: a combo showing the
// configured row, read-only path entries, masked netplay secrets.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <set>
#include <string>

#include "harness.h"

namespace {

// Starts the application on a prepared emulator configuration and checks what the option widgets
// show, accept and store. Tests that need their own configuration lines write them into a Sandbox
// before constructing App, while the StartedMainPages tests share one running instance. Most
// checks compare three things: the widget's content, the value held under the option's key, and
// the changed mark, which displaying a value must not set. Widget ids carry a leading dash that
// the keys lack, as in "-sound.rate" and "sound.rate".
std::string active_text(GtkComboBox* combo) {
    GtkTreeIter iter;
    if (!gtk_combo_box_get_active_iter(combo, &iter))
        return {};
    gchar* text = nullptr;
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
        // A new sandbox and application for each case, since the rate has to be in the
        // configuration before start-up.
        Sandbox box;
        box.prepare_emulator_files();
        box.set_cfg_line("sound.rate", c.configured);
        App app;
        ASSERT_EQ(app.status(), 0);
        GtkComboBox* rate = GTK_COMBO_BOX(app.main_widget("-sound.rate"));
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(gtk_combo_box_get_active(rate), c.row);
        EXPECT_EQ(active_text(rate), c.shown);
        // For 11025 the combo shows 48000 in row 3, yet the stored value must stay "11025" and
        // count as unchanged; otherwise merely starting up would replace the user's rate.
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
        // Written before App is constructed; the path entry test expects to find this folder in
        // its widget.
        box_->set_cfg_line("filesys.path_sav", "/games/sav");
        app_ = std::make_unique<App>();
    }
    static void TearDownTestSuite() {
        // The application goes first, while its sandbox still exists. Static members would
        // otherwise last until the program ends.
        app_.reset();
        box_.reset();
    }
    // The start-up result is checked before each test, so a failed start stops every test body
    // instead of letting it use a broken application.
    void SetUp() override { ASSERT_EQ(app_->status(), 0); }

    static std::unique_ptr<Sandbox> box_;
    static std::unique_ptr<App> app_;
};
// Static members need these definitions outside the class; both are null until SetUpTestSuite
// fills them.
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
    // A widget on a notebook page is mapped only while that page is current, so both the outer and
    // the inner notebook are turned to the entry's page before it takes the focus.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->main_widget("notebook1")), 1);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->gui()->global_notebook), 7);
    GtkWidget* sav = app_->main_widget("-filesys.path_sav");
    ASSERT_TRUE(run_until([sav] { return gtk_widget_get_mapped(sav); }));
    ASSERT_STREQ(gtk_entry_get_text(GTK_ENTRY(sav)), "/games/sav");
    gtk_widget_grab_focus(sav);
    ASSERT_TRUE(gtk_widget_is_focus(sav));
    // One key that would insert text and one that would delete it, since a read-only entry has to
    // refuse both.
    ASSERT_TRUE(gtk_test_widget_send_key(sav, GDK_x, GdkModifierType(0)));
    ASSERT_TRUE(gtk_test_widget_send_key(sav, GDK_BackSpace, GdkModifierType(0)));
    // Pending events are handled before the text is read, so a late edit cannot be missed.
    flush_events();
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(sav)), "/games/sav");
    EXPECT_FALSE(app_->changed("-filesys.path_sav"));
}

TEST_F(StartedMainPages, NetplaySecretsAreDrawnAsBullets) {
    for (const char* id : {"-netplay.password", "-netplay.gamekey"}) {
        SCOPED_TRACE(id);
        GtkEntry* entry = GTK_ENTRY(app_->main_widget(id));
        ASSERT_NE(entry, nullptr);
        // Unlike the path entries, these must accept typing: the text is masked, not locked.
        EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(entry)));
        gtk_entry_set_text(entry, "tajna");
        // What the entry draws, not just its settings.
        EXPECT_STREQ(pango_layout_get_text(gtk_entry_get_layout(entry)), "•••••");
        // The five letters are drawn as five bullets, but the entry still returns the real text.
        EXPECT_STREQ(gtk_entry_get_text(entry), "tajna");
    }
    // The nick is shown as typed.
    GtkEntry* nick = GTK_ENTRY(app_->main_widget("-netplay.nick"));
    // Serves as the counter-check: the same layout call returns plain letters here, so the bullets
    // above come from the masking and not from the way the text is read.
    gtk_entry_set_text(nick, "ivan");
    EXPECT_STREQ(pango_layout_get_text(gtk_entry_get_layout(nick)), "ivan");
}

// The emulator's switch of the desktop composition does nothing outside Windows.
TEST_F(StartedMainPages, CompositionSwitchIsHidden) {
    // Reads the widget's own visible flag, so the result does not depend on which page is open or
    // whether the window is shown.
    EXPECT_FALSE(gtk_widget_get_visible(app_->main_widget("-video.disable_composition")));
}

TEST_F(StartedMainPages, RememberedHostGoesIntoTheHostOption) {
    GtkWidget* hosts = app_->main_widget("netplayhost");
    ASSERT_TRUE(GTK_IS_COMBO_BOX(hosts));
    gboolean has_entry = FALSE;
    gint text_column = -1;
    g_object_get(hosts, "has-entry", &has_entry, "entry-text-column", &text_column, nullptr);
    EXPECT_TRUE(has_entry);
    EXPECT_EQ(text_column, 0);
    GtkWidget* entry = app_->main_widget("-netplay.host");
    // Being the combo's child is what links the two: GTK copies column 0 of a chosen row into this
    // entry.
    ASSERT_EQ(gtk_bin_get_child(GTK_BIN(hosts)), entry);

    GtkListStore* store = GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(hosts)));
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, "remembered.example", -1);
    // The application is shared, so this makes sure that the mark seen below comes from the choice
    // made next.
    ASSERT_FALSE(app_->changed("-netplay.host"));
    // The text travels from the row to the entry and from there to the option, which is then
    // marked as changed, just as if it had been typed.
    gtk_combo_box_set_active_iter(GTK_COMBO_BOX(hosts), &iter);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "remembered.example");
    EXPECT_STREQ(app_->value("netplay.host"), "remembered.example");
    EXPECT_TRUE(app_->changed("-netplay.host"));
    // The combo itself is the front-end's own widget, not an option.
    EXPECT_EQ(g_object_get_data(G_OBJECT(hosts), "cname"), nullptr);
}

bool labelled_for_assistive_technologies(GtkWidget* widget) {
    // Returns the labels whose mnemonic points at this widget, with null for none. The list is the
    // caller's to free, the labels are not.
    GList* labels = gtk_widget_list_mnemonic_labels(widget);
    g_list_free(labels);
    if (labels != nullptr)
        return true;
    // The Y column of a resolution row shares its caption with the X column.
    AtkRelationSet* relations = atk_object_ref_relation_set(gtk_widget_get_accessible(widget));
    // Worked out before the reference to the relation set is given back below.
    bool labelled =
        relations != nullptr && atk_relation_set_contains(relations, ATK_RELATION_LABELLED_BY);
    if (relations != nullptr)
        g_object_unref(relations);
    return labelled;
}

// The pages of the two settings notebooks: spins take digits only, except the three whose
// values are typed as fractions, and every widget but a check button has a caption naming it.
TEST_F(StartedMainPages, PageWidgetsTakeDigitsAndNameTheirCaptions) {
    const std::set<std::string> typed_freely = {"-input.joystick.axis_threshold", "-sfspeed",
                                                "-ffspeed"};
    GtkWidget* notebooks[] = {app_->main_widget("notebook2"), app_->main_widget("notebook3")};
    // Counts the widgets that pass the filters; a final count of zero would mean that the loop had
    // checked nothing.
    int seen = 0;
    GSList* objects = gtk_builder_get_objects(app_->gui()->main_builder);
    for (GSList* l = objects; l != nullptr; l = l->next) {
        if (!GTK_IS_WIDGET(l->data))
            continue;
        GtkWidget* widget = GTK_WIDGET(l->data);
        const char* id = gtk_buildable_get_name(GTK_BUILDABLE(widget));
        // Option widgets have ids starting with "-" or, when shared between systems, ".", as in
        // ".xres"; other widgets and those without an id are skipped.
        if (id == nullptr || (id[0] != '-' && id[0] != '.'))
            continue;
        if (!gtk_widget_is_ancestor(widget, notebooks[0]) &&
            !gtk_widget_is_ancestor(widget, notebooks[1]))
            continue;
        SCOPED_TRACE(id);
        ++seen;
        if (GTK_IS_SPIN_BUTTON(widget)) {
            // The spin must be numeric exactly when its id is not in the set: "-sfspeed" is found
            // once, so false is expected for it.
            EXPECT_EQ(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(widget)),
                      typed_freely.count(id) == 0);
        }
        // Check buttons are toggle buttons in GTK and carry their own label, so they need no
        // separate caption.
        if (!GTK_IS_TOGGLE_BUTTON(widget)) {
            EXPECT_TRUE(labelled_for_assistive_technologies(widget)) << "no caption names it";
        }
    }
    g_slist_free(objects);
    EXPECT_GT(seen, 0);
}

TEST(MainPages, SharedSpinWithoutAValueShowsItsLowerBound) {
    Sandbox box;
    box.prepare_emulator_files();
    box.set_cfg_line("nes.xres", "1024");
    box.set_cfg_line("nes.xscale", "3");
    box.set_cfg_line("gb.xres", "", true);
    box.set_cfg_line("gb.xscale", "", true);
    App app;
    ASSERT_EQ(app.status(), 0);
    // One pair of spins serves whichever system is selected. Choosing NES first fills them with
    // 1024 and 3, so values left over from it would show after the switch to GameBoy.
    ASSERT_TRUE(select_system(app, "-nes"));
    GtkSpinButton* xres = GTK_SPIN_BUTTON(app.main_widget(".xres"));
    GtkSpinButton* xscale = GTK_SPIN_BUTTON(app.main_widget(".xscale"));
    EXPECT_EQ(gtk_spin_button_get_value(xres), 1024);
    EXPECT_EQ(gtk_spin_button_get_value(xscale), 3);

    ASSERT_TRUE(select_system(app, "-gb"));
    EXPECT_EQ(gtk_spin_button_get_value(xres), 0);
    // The lower bounds differ, 0 for the resolution and 0.01 for the scale; the latter has no
    // exact binary form, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(xscale), 0.01);
    // Moving the spins to their bounds is only display, so it must not mark the options of the
    // newly selected system as edited.
    EXPECT_FALSE(app.changed("-gb.xres"));
    EXPECT_FALSE(app.changed("-gb.xscale"));
}

} // namespace
