// The binding of option widgets to option_values and changed_options, in the running program:
// the start-up fill from the emulator's configuration, the value texts of user edits, and the
// per-system widgets that follow the selected system.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "harness.h"
#include "settings/binding.h"
#include "settings_helpers.h"
#include "shell/pieces.h"

namespace {

using namespace settings_test;
using Names = std::vector<std::string>;

// One configuration line and what its widget shows after start-up.
struct FillCase {
    const char* id;    // builder id, main or system document
    const char* value; // the configuration's value text; nullptr removes the line
    const char* shown; // toggle "1"/"0", combo row text, number, entry text
};

const FillCase kFillCases[] = {
    {"-video.fs", "1", "1"},
    {"-cheats", "true", "0"},              // only "1" is active
    {"-debugger.autostepmode", "1 ", "0"}, // a trailing blank is part of the value
    {"-video.disable_composition", nullptr, "0"},
    {"-video.driver", "sdl", "sdl"},
    {"-sound.driver", "nosuchdriver", "(unchanged)"}, // no row matches: the row stays
    {"-video.deinterlacer", nullptr, "(unchanged)"},
    {"-netplay.port", "abc", "1"},            // no number: 0, held at the lower bound
    {"-sound.buffer_time", nullptr, "0"},     // missing: 0
    {"-netplay.console.lines", "1000", "64"}, // held at the upper bound
    {"-ffspeed", "2.5", "2.5"},
    {"-sound.volume", "75", "75"},                  // scale
    {"-nes.ntsc.hue", "-0.25", "-0.25"},            // scale with digits
    {"-nes.sound_rate_error", "0.000005", "5e-06"}, // system document, 6 digits
    {"-netplay.host", "host.example.org", "host.example.org"},
    {"-netplay.nick", nullptr, ""}, // missing: the entry keeps its empty text
    {"-netplay.gamekey", "\xff\xfe key", "\xef\xbf\xbd\xef\xbf\xbd key"}, // not UTF-8
};

std::string shown_state(GtkWidget* widget) {
    if (GTK_IS_TOGGLE_BUTTON(widget))
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? "1" : "0";
    if (GTK_IS_COMBO_BOX(widget))
        return combo_text(widget);
    if (GTK_IS_SPIN_BUTTON(widget) || GTK_IS_RANGE(widget)) {
        char buffer[G_ASCII_DTOSTR_BUF_SIZE];
        return g_ascii_formatd(buffer, sizeof buffer, "%.9g", adjustment_value(widget));
    }
    return gtk_entry_get_text(GTK_ENTRY(widget));
}

TEST(Binding, StartUpShowsTheConfigurationAndRecordsNothing) {
    // What the combos show with the document's own rows, to compare the unmatched ones with.
    std::vector<std::string> document_rows;
    {
        Sandbox box;
        App app;
        ASSERT_EQ(app.status(), 0);
        for (const FillCase& c : kFillCases)
            document_rows.push_back(shown_state(any_widget(app, c.id)));
    }
    Sandbox box;
    box.prepare_emulator_files();
    for (const FillCase& c : kFillCases)
        box.set_cfg_line(c.id + 1, c.value ? c.value : "", c.value == nullptr);
    App app;
    ASSERT_EQ(app.status(), 0);
    for (size_t i = 0; i < G_N_ELEMENTS(kFillCases); ++i) {
        const FillCase& c = kFillCases[i];
        SCOPED_TRACE(c.id);
        GtkWidget* widget = any_widget(app, c.id);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "cname")), c.id);
        std::string expected = c.shown == std::string("(unchanged)") ? document_rows[i] : c.shown;
        EXPECT_EQ(shown_state(widget), expected);
        // The fill writes nothing back: the configuration's text stays as it was.
        EXPECT_EQ(value_or(app, c.id + 1), c.value ? c.value : "(absent)");
    }
    EXPECT_EQ(app.changed_list(), Names{});
}

TEST(Binding, EditsStoreTheirValueTextAndMarkTheOptionChanged) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkWidget* fs = app.main_widget("-video.fs");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(fs), TRUE);
    EXPECT_EQ(value_or(app, "video.fs"), "1");
    EXPECT_EQ(app.changed_list(), Names{"-video.fs"});
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(fs), FALSE);
    EXPECT_EQ(value_or(app, "video.fs"), "0");
    EXPECT_EQ(app.changed_list(), Names{"-video.fs"}); // set back, still changed

    ASSERT_TRUE(set_combo_text(app.main_widget("-video.driver"), "sdl"));
    EXPECT_EQ(value_or(app, "video.driver"), "sdl");
    gtk_combo_box_set_active(GTK_COMBO_BOX(app.main_widget("-video.deinterlacer")), -1);
    EXPECT_EQ(value_or(app, "video.deinterlacer"), "(absent)"); // no active row: no value
    EXPECT_TRUE(app.changed("-video.deinterlacer"));

    gtk_entry_set_text(GTK_ENTRY(app.main_widget("-netplay.nick")), "Пётр Иванов");
    EXPECT_EQ(value_or(app, "netplay.nick"), "Пётр Иванов");

    // Numbers in the widget's own digits, truncated toward zero without digits, clamped.
    const struct {
        const char* id;
        double set;
        const char* text;
    } numbers[] = {
        {"-netplay.port", 3.9, "3"},                       // spin, 0 digits
        {"-sound.volume", 99.9, "99"},                     // scale, 0 digits
        {"-ffspeed", 1.5, "1.50"},                         // spin, 2 digits
        {"-nes.ntsc.hue", -0.5, "-0.50"},                  // scale, 2 digits
        {"-nes.ntsc.matrix.0", 0.1234, "0.123"},           // 3 digits
        {"-nes.sound_rate_error", 0.004321, "0.004321"},   // 6 digits
        {"-pce.resamp_rate_error", 0.000035, "0.0000350"}, // 7 digits
        {"-netplay.console.lines", 1000, "64"},            // above the range
        {"-filesys.state_comp_level", -7.5, "-1"},         // below the range
    };
    Names expected = {"-ffspeed", "-video.deinterlacer", "-video.driver", "-video.fs",
                      "-netplay.nick"};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.id);
        set_adjustment_value(any_widget(app, n.id), n.set);
        EXPECT_EQ(value_or(app, n.id + 1), n.text);
        EXPECT_TRUE(app.changed(n.id));
        expected.push_back(n.id);
    }
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(app.changed_list(), expected);

    // The front-end's own check button is no option.
    GtkWidget* connect = app.main_widget("connect");
    ASSERT_NE(connect, nullptr);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(connect),
                                 !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(connect)));
    EXPECT_EQ(app.changed_list(), expected);
    EXPECT_EQ(g_object_get_data(G_OBJECT(connect), "cname"), nullptr);
    EXPECT_EQ(app.value("onnect"), nullptr);
    EXPECT_EQ(app.value("connect"), nullptr);
    // Neither are the folder and host combos.
    for (const char* own : {"cbpath", "netplayhost"}) {
        GtkWidget* widget = app.main_widget(own);
        ASSERT_NE(widget, nullptr) << own;
        EXPECT_EQ(g_object_get_data(G_OBJECT(widget), "cname"), nullptr) << own;
    }
}

TEST(Binding, EntryWithoutAValueStaysEmptyUntilTyped) {
    Sandbox box;
    box.prepare_emulator_files();
    box.set_cfg_line("netplay.nick", "", true);
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkEntry* nick = GTK_ENTRY(app.main_widget("-netplay.nick"));
    EXPECT_STREQ(gtk_entry_get_text(nick), "");
    EXPECT_EQ(app.value("netplay.nick"), nullptr);
    EXPECT_FALSE(app.changed("-netplay.nick"));
    gtk_entry_set_text(nick, "player one");
    EXPECT_EQ(value_or(app, "netplay.nick"), "player one");
    EXPECT_TRUE(app.changed("-netplay.nick"));
}

// A system without a value for a shared spin shows the spin's lower bound, and the
// selection still marks nothing.
TEST(Binding, SharedSpinsWithoutAValueShowTheirLowerBound) {
    Sandbox box;
    box.prepare_emulator_files();
    box.set_cfg_line("nes.xres", "640");
    box.set_cfg_line("nes.xscalefs", "2.5");
    box.set_cfg_line("nes.yscale", "3");
    for (const char* name : {"gb.xres", "gb.xscalefs", "gb.yscale"})
        box.set_cfg_line(name, "", true);
    App app;
    ASSERT_EQ(app.status(), 0);
    ASSERT_TRUE(select_system(app, "-nes"));
    EXPECT_DOUBLE_EQ(adjustment_value(app.main_widget(".xres")), 640);
    EXPECT_DOUBLE_EQ(adjustment_value(app.main_widget(".xscalefs")), 2.5);
    ASSERT_TRUE(select_system(app, "-gb"));
    EXPECT_DOUBLE_EQ(adjustment_value(app.main_widget(".xres")), 0);
    EXPECT_DOUBLE_EQ(adjustment_value(app.main_widget(".xscalefs")), 0.01);
    EXPECT_DOUBLE_EQ(adjustment_value(app.main_widget(".yscale")), 0.01);
    // The refill writes what the spins now show, under the GameBoy's names.
    EXPECT_EQ(value_or(app, "gb.xres"), "0");
    EXPECT_EQ(value_or(app, "gb.xscalefs"), "0.01");
    EXPECT_EQ(value_or(app, "gb.yscale"), "0.01");
    EXPECT_EQ(value_or(app, "nes.xres"), "640");
    EXPECT_EQ(app.changed_list(), Names{});
}

TEST(Binding, PerSystemWidgetsEditTheSelectedSystemsOption) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkWidget* videoip = app.main_widget(".videoip");
    ASSERT_NE(videoip, nullptr);
    const struct {
        const char* system;
        const char* name;
    } cases[] = {{"-pcefast", "-pce_fast.videoip"},
                 {"-snesfaust", "-snes_faust.videoip"},
                 {"-nes", "-nes.videoip"},
                 {"-md", "-md.videoip"}};
    Names expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        ASSERT_TRUE(select_system(app, c.system));
        std::string other = combo_text(videoip) == "y" ? "x" : "y";
        ASSERT_TRUE(set_combo_text(videoip, other));
        EXPECT_EQ(value_or(app, c.name + 1), other);
        expected.push_back(c.name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(app.changed_list(), expected);
    }
    // Back on the fast PC Engine, the widget shows its value again; nothing more is changed.
    ASSERT_TRUE(select_system(app, "-pcefast"));
    EXPECT_EQ(combo_text(videoip), value_or(app, "pce_fast.videoip"));
    EXPECT_EQ(app.changed_list(), expected);
}

TEST(Binding, SelectingSystemsWritesAdjustedValuesButNeverMarksThem) {
    Sandbox box;
    box.prepare_emulator_files();
    box.set_cfg_line("nes.xscale", "1.5");
    box.set_cfg_line("nes.xres", "70000"); // beyond the range of 0 to 65536
    box.set_cfg_line("nes.stretch", "bogus");
    box.set_cfg_line("nes.scanlines", "12.7");
    box.set_cfg_line("nes.tblur", "1");
    box.set_cfg_line("gb.tblur", "1"); // the same state as the NES: no change to write
    App app;
    ASSERT_EQ(app.status(), 0);
    build_every_piece(app.gui()); // every page shown once
    ASSERT_NE(app.gui()->option_widgets, nullptr);
    for (GSList* l = app.gui()->option_widgets; l; l = l->next) {
        const char* cname = static_cast<const char*>(g_object_get_data(G_OBJECT(l->data), "cname"));
        ASSERT_NE(cname, nullptr);
        EXPECT_EQ(cname[0], '.');
    }
    std::string stretch_before;
    // Every system in turn, twice: refills write, but record nothing.
    for (int round = 0; round < 2; ++round) {
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(app.gui()->system_view));
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            gchar* id = nullptr;
            gtk_tree_model_get(model, &iter, 1, &id, -1);
            std::string system = id;
            g_free(id);
            if (system == "-nes")
                stretch_before = combo_text(app.main_widget(".stretch"));
            ASSERT_TRUE(select_system(app, system.c_str()));
            EXPECT_EQ(app.gui()->loading_values, 0);
        }
    }
    EXPECT_EQ(app.changed_list(), Names{});

    ASSERT_TRUE(select_system(app, "-nes"));
    EXPECT_DOUBLE_EQ(adjustment_value(app.main_widget(".xscale")), 1.5);
    EXPECT_EQ(value_or(app, "nes.xscale"), "1.50");   // the spin's own form
    EXPECT_EQ(value_or(app, "nes.xres"), "65536");    // clamped, then written
    EXPECT_EQ(value_or(app, "nes.scanlines"), "12");  // a scale without digits
    EXPECT_EQ(value_or(app, "nes.stretch"), "bogus"); // unmatched: kept, the row stays
    EXPECT_EQ(combo_text(app.main_widget(".stretch")), stretch_before);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(app.main_widget(".tblur"))));
    ASSERT_TRUE(select_system(app, "-gb"));
    EXPECT_EQ(value_or(app, "gb.tblur"), "1"); // unchanged state: the text was never rewritten
    EXPECT_EQ(app.changed_list(), Names{});
}

} // namespace
