// Widgets that follow other widgets, colour entries and their colour buttons, path choosers
// and the overclocking frame, on the real documents after the real start-up.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "settings/dependent.h"
#include "shell/handlers.h"

namespace {

// One start-up serves the whole suite: every case below drives its own widgets.
class StartedApp : public ::testing::Test {
  protected:
    // App is built last, so it starts with the sandbox and the emulator files already in place.
    // Each suite on this fixture, DependentSensitivity and Choosers included, runs this for itself
    // and refills the same two static pointers.
    static void SetUpTestSuite() {
        box_ = std::make_unique<Sandbox>();
        box_->prepare_emulator_files();
        app_ = std::make_unique<App>();
    }
    // The program goes before the sandbox it ran in, the reverse of the order of creation.
    static void TearDownTestSuite() {
        app_.reset();
        box_.reset();
    }
    // A failed start-up is reported here for each test, and the fatal assertion keeps the test
    // body from running.
    void SetUp() override { ASSERT_EQ(app_->status(), 0); }

    // Any name other than "main" selects the system document, so a misspelt document name shows up
    // as a null widget and not as an error here.
    static GtkWidget* widget(const std::string& doc, const char* id) {
        return doc == "main" ? app_->main_widget(id) : app_->system_widget(id);
    }

    // Static because the suite-level set-up has no fixture object. Widget states, values and
    // changed marks therefore carry over from one test to the next, so a test must set the state
    // it starts from.
    static std::unique_ptr<Sandbox> box_;
    static std::unique_ptr<App> app_;
};
std::unique_ptr<Sandbox> StartedApp::box_;
std::unique_ptr<App> StartedApp::app_;

// ---------------------------------------------------------------------------------------------
// Dependent sensitivity

enum class Control {
    Toggle,         // target follows the toggle
    ToggleChildren, // every child of the target container but the toggle follows it
    Combo,          // target sensitive while one of the named rows is active
};

// One row feeds two tests: one drives the controller in the running program, the other checks the
// document as loaded. For toggles the set of rows and sensitive_without_row are not read.
struct DependentRow {
    const char* doc;
    const char* controller;
    const char* target;
    Control control;
    std::set<std::string> sensitive_rows; // combos: texts of the rows that enable the target
    bool sensitive_without_row;           // combos: what no active row gives
    bool document_sensitive_differs;      // the document leaves the target as it is on purpose
};

// Used for the failure message of DocumentStartsConsistent; the test framework also prints the
// parameter through it.
std::ostream& operator<<(std::ostream& out, const DependentRow& row) {
    return out << row.controller << " -> " << row.target;
}

// Row names must equal the combo's column 0 text exactly. One controller may have several rows:
// with "anaglyph" active in "-vb.3dmode", colorbox is sensitive and nonanabox is not, while with
// no active row it is the other way round.
const DependentRow kDependentRows[] = {
    {"main", "-video.driver", "-video.glvsync", Control::Combo, {"opengl"}, false, false},
    {"main", "-sound", "audio_child", Control::ToggleChildren, {}, false, false},
    // The Linux drivers that honour the period (start-up fills the list from code).
    {"main",
     "-sound.driver",
     "-sound.period_time",
     Control::Combo,
     {"default", "alsa", "oss", "sdl"},
     false,
     false},
    {"main", "-nes.ntscblitter", "ntscbox", Control::Toggle, {}, false, false},
    {"main", "-nes.ntsc.preset", "ntscbox2", Control::Combo, {"none", "disabled"}, false, false},
    {"main", "-nes.ntsc.matrix", "matrixbox", Control::Toggle, {}, false, false},
    {"main", ".tblur", "vbox12", Control::Toggle, {}, false, false},
    {"main", ".tblur.accum", "hbox5", Control::Toggle, {}, false, false},
    {"system", "-snes_faust.spex", "-snes_faust.spex.sound", Control::Toggle, {}, false, false},
    {"system", "-sms.territory", "-sms.fm", Control::Combo, {"domestic"}, false, false},
    {"system",
     "-vb.3dmode",
     "nonanabox",
     Control::Combo,
     {"cscope", "sidebyside", "vli", "hli"},
     true,
     false},
    {"system", "-vb.3dmode", "colorbox", Control::Combo, {"anaglyph"}, false, false},
    {"system", "-vb.anaglyph.preset", "anacolorbox", Control::Combo, {"disabled"}, false, false},
};

// Text of column 0 in the given row. A negative index, a row past the end and a null text all give
// an empty string, so callers that must tell "no row" apart test the index first.
std::string row_text(GtkComboBox* combo, int index) {
    if (index < 0)
        return {};
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, index))
        return {};
    gchar* text = nullptr;
    // For a string column the model hands out a newly allocated copy, which is why it is moved
    // into a std::string and then freed. The -1 ends the list of columns.
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// The sensitivity the rule gives for the controller's present state.
bool expected_sensitivity(const DependentRow& row, GtkWidget* controller) {
    // Both toggle kinds share one rule, sensitive exactly while ticked; they differ only in which
    // widgets targets_of returns.
    if (row.control != Control::Combo)
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(controller));
    // GTK reports -1 when no row is active. That case has its own answer in the table, because
    // there is no text to look up.
    const int index = gtk_combo_box_get_active(GTK_COMBO_BOX(controller));
    if (index < 0)
        return row.sensitive_without_row;
    // With "-sound.driver" on "jack" the count is 0 and the period must be insensitive; on "sdl"
    // it is 1 and the period must be sensitive.
    return row.sensitive_rows.count(row_text(GTK_COMBO_BOX(controller), index)) > 0;
}

// The targets whose own sensitivity the rule sets.
std::vector<GtkWidget*> targets_of(const DependentRow& row, GtkWidget* controller,
                                   GtkWidget* target) {
    if (row.control != Control::ToggleChildren)
        return {target};
    // The switch lies among the widgets it controls, so it has to be left out: it stays usable
    // while they are disabled, or it could not be ticked again. Only direct children count, since
    // deeper widgets are disabled through their parents.
    std::vector<GtkWidget*> children;
    GList* list = gtk_container_get_children(GTK_CONTAINER(target));
    for (GList* l = list; l != nullptr; l = l->next)
        if (l->data != controller)
            children.push_back(GTK_WIDGET(l->data));
    // The list belongs to the caller but the widgets in it do not, so only the list is freed.
    g_list_free(list);
    return children;
}

// Reads the controller at the moment of the call, so change the controller first. It returns void
// because the fatal assertion inside needs that, and such a failure leaves only this helper, not
// the calling test.
void expect_targets(const DependentRow& row, GtkWidget* controller, GtkWidget* target,
                    const std::string& when) {
    const bool expected = expected_sensitivity(row, controller);
    const std::vector<GtkWidget*> targets = targets_of(row, controller, target);
    // Without this, an empty container would pass, as the loop below would check nothing.
    ASSERT_FALSE(targets.empty()) << row.target << " has nothing to enable";
    // Compares the widget's own flag, not gtk_widget_is_sensitive, which also depends on the
    // ancestors. A target inside a container that another rule has disabled is thus still judged
    // by its own rule alone.
    for (GtkWidget* w : targets)
        EXPECT_EQ(bool(gtk_widget_get_sensitive(w)), expected)
            << when << ": " << gtk_buildable_get_name(GTK_BUILDABLE(w));
}

class DependentSensitivity : public StartedApp,
                             public ::testing::WithParamInterface<DependentRow> {};

TEST_P(DependentSensitivity, TargetFollowsTheController) {
    const DependentRow& row = GetParam();
    GtkWidget* controller = widget(row.doc, row.controller);
    GtkWidget* target = widget(row.doc, row.target);
    ASSERT_NE(controller, nullptr) << row.controller << " is not in the " << row.doc << " document";
    ASSERT_NE(target, nullptr) << row.target << " is not in the " << row.doc << " document";

    // After start-up the target agrees with the loaded value.
    expect_targets(row, controller, target, "after start-up");

    if (row.control == Control::Combo) {
        GtkComboBox* combo = GTK_COMBO_BOX(controller);
        const int rows = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo), nullptr);
        // Every named row must exist, or the rule could never hold.
        std::set<std::string> texts;
        for (int i = 0; i < rows; ++i)
            texts.insert(row_text(combo, i));
        for (const std::string& name : row.sensitive_rows)
            EXPECT_TRUE(texts.count(name)) << "no row \"" << name << "\"";
        // Every row, then no row at all, then the first row again.
        std::vector<int> order;
        // For three rows the order is 2, 1, 0, -1, 0. Neighbouring entries differ, so each step
        // after the first is a real change that makes the combo emit its signal, and the run ends
        // with a row active again.
        for (int i = rows - 1; i >= 0; --i)
            order.push_back(i);
        order.push_back(-1);
        order.push_back(0);
        for (int index : order) {
            gtk_combo_box_set_active(combo, index);
            expect_targets(row, controller, target,
                           index < 0 ? "no active row" : "row \"" + row_text(combo, index) + "\"");
        }
    } else {
        GtkToggleButton* toggle = GTK_TOGGLE_BUTTON(controller);
        const bool start = gtk_toggle_button_get_active(toggle);
        // Starting with the opposite state makes every step a real change; setting a toggle to the
        // state it already has emits nothing. The last step puts the toggle back as it was found.
        for (bool state : {!start, start, !start, start}) {
            gtk_toggle_button_set_active(toggle, state);
            expect_targets(row, controller, target, state ? "ticked" : "cleared");
        }
    }
}

// The document's own sensitivity must match the rule for the controller's initial state,
// because a loaded value equal to it changes nothing and no handler runs.
TEST_P(DependentSensitivity, DocumentStartsConsistent) {
    const DependentRow& row = GetParam();
    // A separate copy of the document, not the one the running program uses, so the values loaded
    // at start-up cannot hide a wrong initial state.
    GtkBuilder* builder = load_whole_document(std::string(row.doc) == "main");
    ASSERT_NE(builder, nullptr);
    GtkWidget* controller = GTK_WIDGET(gtk_builder_get_object(builder, row.controller));
    GtkWidget* target = GTK_WIDGET(gtk_builder_get_object(builder, row.target));
    // Checked by hand and not with ASSERT_NE, because the builder has to be released before FAIL
    // leaves the test.
    if (controller == nullptr || target == nullptr) {
        g_object_unref(builder);
        FAIL() << row << ": not in the " << row.doc << " document";
    }
    // A row with this flag is not held to the rule: its target must simply be sensitive, whatever
    // state the controller starts in.
    if (row.document_sensitive_differs)
        EXPECT_TRUE(gtk_widget_get_sensitive(target));
    else
        expect_targets(row, controller, target, "in the document");
    free_document(builder);
}

// Test names may hold only ASCII letters, digits and underscores and must be unique, so both ids
// go in: "-vb.3dmode" alone would name two rows. "-sms.territory" with "-sms.fm" becomes
// "_sms_territory__sms_fm".
std::string row_name(const ::testing::TestParamInfo<DependentRow>& info) {
    std::string name = std::string(info.param.controller) + "_" + info.param.target;
    for (char& c : name)
        if (!g_ascii_isalnum(c))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, DependentSensitivity, ::testing::ValuesIn(kDependentRows), row_name);

// Unticking "-sound" disables the rows, not their own rules: the period keeps its own.
TEST_F(StartedApp, SoundSwitchKeepsThePeriodRule) {
    GtkWidget* sound = app_->main_widget("-sound");
    GtkWidget* driver = app_->main_widget("-sound.driver");
    GtkWidget* period = app_->main_widget("-sound.period_time");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(driver, nullptr);
    ASSERT_NE(period, nullptr);
    // Earlier tests may have left the switch and the driver in any state, so both are set here.
    // "jack" is not among the drivers that enable the period.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sound), TRUE);
    ASSERT_TRUE(choose_combo_row(driver, "jack"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sound), FALSE);
    // Here the effective sensitivity is asked for, ancestors included, since the question is what
    // the user can reach while sound is off.
    EXPECT_FALSE(gtk_widget_is_sensitive(period));
    EXPECT_FALSE(gtk_widget_is_sensitive(driver));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sound), TRUE);
    // The driver comes back but the period does not, because "jack" is still selected. A switch
    // that simply enabled everything below it would fail on the period.
    EXPECT_TRUE(gtk_widget_is_sensitive(driver));
    EXPECT_FALSE(gtk_widget_is_sensitive(period));
    ASSERT_TRUE(choose_combo_row(driver, "sdl"));
    EXPECT_TRUE(gtk_widget_is_sensitive(period));
}

// ---------------------------------------------------------------------------------------------
// Colour entries and colour buttons

struct ColourPair {
    // The entry and button ids are looked up in the system document. The option is passed with its
    // dash to changed() and without it, as option + 1, to value().
    const char* entry;
    const char* button;
    const char* option; // full name
};

const ColourPair kColourPairs[] = {
    {"-vb.anaglyph.lcolor", "cbvbdefault1", "-vb.anaglyph.lcolor"},
    {"-vb.anaglyph.rcolor", "cbvbdefault2", "-vb.anaglyph.rcolor"},
    {"-vb.default_color", "cbvbdefault", "-vb.default_color"},
};

GdkColor button_colour(GtkWidget* button) {
    GdkColor c;
    gtk_color_button_get_color(GTK_COLOR_BUTTON(button), &c);
    return c;
}

// Compares the three channels and leaves out the pixel field. The do-while makes it one statement,
// so it can stand unbraced between if and else. The first argument is evaluated three times, so a
// call passed there, such as button_colour(button), runs three times.
#define EXPECT_COLOUR(c, r, g, b)                                                                  \
    do {                                                                                           \
        EXPECT_EQ((c).red, r);                                                                     \
        EXPECT_EQ((c).green, g);                                                                   \
        EXPECT_EQ((c).blue, b);                                                                    \
    } while (0)

// A channel given as two digits is widened by repeating the byte: in "0xff8000" the 80 becomes
// 0x8080 and ff becomes 0xFFFF.
TEST_F(StartedApp, ColourTextShowsOnItsButton) {
    const struct {
        const char* text;
        bool shown; // false: the button keeps what it showed
        guint16 r, g, b;
    } cases[] = {
        {"0xff8000", true, 0xFFFF, 0x8080, 0x0000}, // orange, lower case
        {"0x00FF00", true, 0x0000, 0xFFFF, 0x0000},
        {"##0000FF", true, 0x0000, 0x0000, 0xFFFF},       // read from the third character
        {"0x123456789abc", true, 0x1234, 0x5678, 0x9ABC}, // 16 bits a channel, exactly
        {"0xfoobar", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    // Equal to none of the expected colours, so a button that was not updated cannot pass for one
    // that was.
    const GdkColor before = {0, 0x1111, 0x2222, 0x3333};
    for (const ColourPair& pair : kColourPairs) {
        GtkWidget* entry = app_->system_widget(pair.entry);
        GtkWidget* button = app_->system_widget(pair.button);
        ASSERT_NE(entry, nullptr) << pair.entry;
        ASSERT_NE(button, nullptr) << pair.button;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(pair.entry) + " = \"" + c.text + "\"");
            // Reset before each text, or the colour left by the previous case could satisfy this
            // one. It must come before the entry is set, as the entry's change is what recolours
            // the button.
            gtk_color_button_set_color(GTK_COLOR_BUTTON(button), &before);
            gtk_entry_set_text(GTK_ENTRY(entry), c.text);
            const GdkColor after = button_colour(button);
            if (c.shown)
                EXPECT_COLOUR(after, c.r, c.g, c.b);
            else
                EXPECT_COLOUR(after, before.red, before.green, before.blue);
        }
    }
}

// The user opens the colour button, picks pure green in its dialog and presses OK.
TEST_F(StartedApp, PickedColourIsWrittenAndRecorded) {
    for (const ColourPair& pair : kColourPairs) {
        SCOPED_TRACE(pair.button);
        GtkWidget* entry = app_->system_widget(pair.entry);
        GtkWidget* button = app_->system_widget(pair.button);
        ASSERT_NE(entry, nullptr) << pair.entry;
        ASSERT_NE(button, nullptr) << pair.button;
        // Starts from orange, so the green text expected at the end can only come from the pick.
        gtk_entry_set_text(GTK_ENTRY(entry), "0xff8000");
        gtk_button_clicked(GTK_BUTTON(button));
        GtkWidget* dialog = nullptr;
        // The dialog is not reachable through the button, so it is looked for among the top-level
        // windows. Only a mapped one counts, because a colour button hides its dialog after OK and
        // one from an earlier pair may still exist.
        ASSERT_TRUE(run_until([&] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* l = windows; l != nullptr; l = l->next)
                if (GTK_IS_COLOR_SELECTION_DIALOG(l->data) &&
                    gtk_widget_get_mapped(GTK_WIDGET(l->data)))
                    dialog = GTK_WIDGET(l->data);
            g_list_free(windows);
            return dialog != nullptr;
        }));
        GtkWidget* selection =
            gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(dialog));
        const GdkColor green = {0, 0x0000, 0xFFFF, 0x0000};
        gtk_color_selection_set_current_color(GTK_COLOR_SELECTION(selection), &green);
        GtkWidget* ok = nullptr;
        // g_object_get returns a new reference, which is dropped once the button has been clicked.
        g_object_get(dialog, "ok-button", &ok, nullptr);
        ASSERT_NE(ok, nullptr);
        gtk_button_clicked(GTK_BUTTON(ok));
        g_object_unref(ok);
        flush_events();

        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "0x00FF00");
        EXPECT_STREQ(app_->value(pair.option + 1), "0x00FF00");
        EXPECT_TRUE(app_->changed(pair.option));
        EXPECT_COLOUR(button_colour(button), 0x0000, 0xFFFF, 0x0000);
        EXPECT_FALSE(gtk_widget_get_visible(dialog));
    }
}

// A green that is not a whole byte is written by its high byte and shown back exactly.
TEST_F(StartedApp, PickedColourKeepsTheHighByte) {
    GtkWidget* entry = app_->system_widget("-vb.default_color");
    GtkWidget* button = app_->system_widget("cbvbdefault");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(button, nullptr);
    // Each channel loses its low byte: 0x12FF gives 12, 0xAB01 gives AB and 0x0080 gives 00, hence
    // "0x12AB00". Reading that text back gives 0x1212, 0xABAB and 0, so the button ends up showing
    // the written colour and not the picked one.
    const GdkColor picked = {0, 0x12FF, 0xAB01, 0x0080};
    gtk_color_button_set_color(GTK_COLOR_BUTTON(button), &picked);
    // Setting the colour from code does not emit "color-set"; GTK does that only for a user's
    // choice, so the test emits it.
    g_signal_emit_by_name(button, "color-set");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "0x12AB00");
    EXPECT_COLOUR(button_colour(button), 0x1212, 0xABAB, 0x0000);
}

// ---------------------------------------------------------------------------------------------
// Path choosers

struct ChooserButton {
    // The document is part of the key because button ids repeat: "button10" opens the chooser for
    // "-psx.bios_eu" in the system document and for "-filesys.path_cheat" in the main one.
    const char* doc;
    const char* button;
    const char* entry;
};

const ChooserButton kFileButtons[] = {
    {"system", "button1", "-gba.bios"},
    {"system", "button8", "-nes.ggrom"},
    {"system", "button13555555", "-pce_fast.cdbios"},
    {"system", "button13", "-pce.cdbios"},
    {"system", "button14", "-pce.gecdbios"},
    {"system", "button2", "-pcfx.bios"},
    {"system", "button10", "-psx.bios_eu"},
    {"system", "button11", "-psx.bios_jp"},
    {"system", "button12", "-psx.bios_na"},
    {"system", "button3", "-ss.bios_na_eu"},
    {"system", "button5", "-ss.bios_jp"},
};

const ChooserButton kFolderButtons[] = {
    {"main", "button10", "-filesys.path_cheat"},    {"main", "button11", "-filesys.path_firmware"},
    {"main", "button12", "-filesys.path_movie"},    {"main", "button3", "-filesys.path_palette"},
    {"main", "button13", "-filesys.path_pgconfig"}, {"main", "button4", "-filesys.path_sav"},
    {"main", "button5", "-filesys.path_snap"},      {"main", "button6", "-filesys.path_state"},
};

// What the window manager sends when the user closes a window.
void send_delete(GtkDialog* dialog) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    // Freeing the event also releases its window, so the event needs a reference of its own;
    // without it the dialog would lose one it still holds.
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(dialog))));
    event->any.send_event = TRUE;
    gtk_main_do_event(event);
    gdk_event_free(event);
}

class Choosers : public StartedApp {
  protected:
    // Clicks the button; `answer` handles the chooser it opens.
    static void click(GtkWidget* button, DialogAnswerer& answer) {
        // No event loop runs between the click and the checks, so the chooser must have been
        // answered by the time the click returns. The answer therefore has to be queued before
        // this call.
        gtk_button_clicked(GTK_BUTTON(button));
        EXPECT_TRUE(answer.done());
        // Exactly one dialog: a second chooser or an extra message would raise the count.
        EXPECT_EQ(answer.answered(), 1);
    }

    // Picks `path` in the chooser the button opens; the entry, its value and the changed
    // options must then all name it.
    void expect_choice_recorded(const ChooserButton& c, const std::string& path,
                                const char* title) {
        GtkWidget* button = widget(c.doc, c.button);
        GtkWidget* entry = widget(c.doc, c.entry);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(entry, nullptr);
        // The entry must refuse typing, so that a path gets in only through the chooser.
        ASSERT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(entry))) << "typed paths";
        DialogAnswerer answer;
        answer.choose(path);
        click(button, answer);
        ASSERT_EQ(answer.titles().size(), 1u);
        EXPECT_EQ(answer.titles()[0], title);
        EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(entry)), path);
        EXPECT_STREQ(app_->value(c.entry + 1), path.c_str());
        EXPECT_TRUE(app_->changed(c.entry));
    }
};

TEST_F(Choosers, FileChosenBecomesTheEntryAndIsRecorded) {
    for (const ChooserButton& c : kFileButtons) {
        SCOPED_TRACE(c.entry);
        // Each button gets a file of its own, such as "bios/gba.bios.bin" for "-gba.bios", so a
        // path written to the wrong entry cannot go unnoticed.
        const std::string file = std::string("bios/") + (c.entry + 1) + ".bin";
        box_->write_file(file, "rom");
        expect_choice_recorded(c, box_->root() + "/" + file, "Выберите файл ...");
    }
}

TEST_F(Choosers, FolderChosenBecomesTheEntryAndIsRecorded) {
    for (const ChooserButton& c : kFolderButtons) {
        SCOPED_TRACE(c.entry);
        const std::string folder = box_->root() + "/folders/" + (c.entry + 1);
        // The folder has to exist before the chooser can select it. The call creates missing
        // parents too and accepts those already there.
        g_mkdir_with_parents(folder.c_str(), 0700);
        expect_choice_recorded(c, folder, "Выберите папку...");
    }
}

// Cancelling, or closing the chooser's window, changes nothing.
TEST_F(Choosers, DismissedChooserChangesNothing) {
    // One button of each kind: a file chooser from the system document and a folder chooser from
    // the main one.
    const ChooserButton cases[] = {{"system", "button13", "-pce.cdbios"},
                                   {"main", "button4", "-filesys.path_sav"}};
    for (const ChooserButton& c : cases) {
        GtkWidget* button = widget(c.doc, c.button);
        GtkWidget* entry = widget(c.doc, c.entry);
        ASSERT_NE(button, nullptr) << c.button << " is not in the " << c.doc << " document";
        ASSERT_NE(entry, nullptr) << c.entry << " is not in the " << c.doc << " document";
        for (bool close_window : {false, true}) {
            SCOPED_TRACE(std::string(c.entry) + (close_window ? " closed" : " cancelled"));
            const std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
            const std::vector<std::string> changed = app_->changed_list();
            const char* stored = app_->value(c.entry + 1);
            // Copied as text before the chooser opens, so the later comparison is between contents
            // and not pointers. "(none)" keeps a missing value distinct from an empty one.
            const std::string value = stored ? stored : "(none)";
            // Neither kind of button expects the save action, and has_accept starts false, so both
            // checks fail if the answer below never runs.
            GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_SAVE;
            bool has_accept = false;
            DialogAnswerer answer;
            answer.then([&](GtkDialog* dialog) {
                action = gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog));
                has_accept =
                    gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_ACCEPT) != nullptr;
                if (close_window)
                    send_delete(dialog);
                else
                    gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
            });
            gtk_button_clicked(GTK_BUTTON(button));
            EXPECT_EQ(action, std::string(c.doc) == "main" ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                           : GTK_FILE_CHOOSER_ACTION_OPEN);
            EXPECT_TRUE(has_accept);
            EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(entry)), text);
            EXPECT_EQ(app_->changed_list(), changed);
            stored = app_->value(c.entry + 1);
            EXPECT_EQ(stored ? stored : "(none)", value);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Handler names

// Documents find these by name.
TEST(DependentHandlers, AreFoundUnderTheirNames) {
    // The documents refer to handlers by text, so the compiler cannot notice a renamed function;
    // only a lookup like this one can.
    for (const char* name :
         {"cbvideodrv_changed_cb", "on_vbmode2_changed", "on_ntsc_changed", "on_audio_changed",
          "on_tblur_toggled", "on_tbsound_toggled", "on_entry_color_changed",
          "on_cbvbdefault_color_set", "on_button_entry_clicked_folder", "on_button_entry_clicked"})
        EXPECT_NE(find_handler(name), nullptr) << name;
    EXPECT_EQ(find_handler("on_no_such_handler"), nullptr);
}

TEST_F(StartedApp, IconReleaseEmptiesTheEntryAndRecordsIt) {
    GtkWidget* entry = app_->system_widget("-pcfx.bios");
    ASSERT_NE(entry, nullptr);
    // Text is put in first so that emptying the entry is a real change.
    gtk_entry_set_text(GTK_ENTRY(entry), "pcfx.rom");
    // Called directly, without an event, as if the secondary icon had been released.
    on_entry_icon_release(GTK_ENTRY(entry), GTK_ENTRY_ICON_SECONDARY, nullptr, app_->gui());
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");
    // An emptied entry stores an empty text, which differs from an option with no value at all,
    // where value() returns null.
    EXPECT_STREQ(app_->value("pcfx.bios"), "");
    EXPECT_TRUE(app_->changed("-pcfx.bios"));
}

// ---------------------------------------------------------------------------------------------
// The NES overclocking frame

TEST(OverclockFrame, HiddenOnlyWhenTheConfigurationLacksTheOption) {
    // Each round needs its own sandbox and program, because the configuration line has to be in
    // place before start-up.
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "with nes.overclock" : "without nes.overclock");
        Sandbox box;
        box.prepare_emulator_files();
        if (present)
            box.set_cfg_line("nes.overclock", "3");
        else
            box.set_cfg_line("nes.overclock", "", true);
        App app;
        ASSERT_EQ(app.status(), 0);
        GtkWidget* frame = app.system_widget("frame400");
        GtkWidget* spin = app.system_widget("-nes.overclock");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(spin, nullptr);
        // The spin has to lie inside the frame, or hiding the frame would not hide it.
        ASSERT_TRUE(gtk_widget_is_ancestor(spin, frame));
        EXPECT_EQ(app.gui()->has_nes_overclock, present ? 1 : 0);
        EXPECT_EQ(bool(gtk_widget_get_visible(frame)), present);
        EXPECT_NE(g_object_get_data(G_OBJECT(spin), "cname"), nullptr) << "the spin stays bound";
        // Only the frame goes: the rest of the page stays.
        EXPECT_TRUE(gtk_widget_get_visible(app.system_widget("-nes.pal")));
    }
}

} // namespace
