// The settings pages of the systems in the running program: values from the
// emulator's configuration, the MegaDrive overclock frame, the widgets that follow others,
// and a BIOS chooser.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

// Drives a combo to the row with this text, or a toggle to "1" / "0", as a user would.
void set_state(GtkWidget* widget, const std::string& value) {
    if (GTK_IS_COMBO_BOX(widget)) {
        // A missing row is recorded but does not stop the test, so checks after it may fail as a
        // consequence.
        if (!choose_combo_row(widget, value))
            ADD_FAILURE() << "no row " << value;
    } else {
        // GTK emits "toggled" only when the state really changes: setting a toggle to the state it
        // already has runs no handler.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), value == "1");
    }
}

TEST(SystemPages, ColourFromTheConfigurationIsOnItsButtonAtStartUp) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(app.system_widget("-vb.default_color"))), "0xFF0000");
    GdkColor colour = {};
    // GdkColor has 16 bits a channel, so the FF of 0xFF0000 must come out as 0xFFFF (0xFF *
    // 0x101), not as 0x00FF.
    gtk_color_button_get_color(GTK_COLOR_BUTTON(app.system_widget("cbvbdefault")), &colour);
    EXPECT_EQ(colour.red, 0xFFFF);
    EXPECT_EQ(colour.green, 0);
    EXPECT_EQ(colour.blue, 0);
    EXPECT_TRUE(app.changed_list().empty());
}

TEST(SystemPages, OverclockFrameFollowsTheConfiguration) {
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "md.overclock present" : "md.overclock missing");
        Sandbox box;
        // Has to come before the line is dropped, as that edits the file laid down here. Start-up
        // then finds both files and reads this configuration without running the emulator.
        box.prepare_emulator_files();
        if (!present)
            box.set_cfg_line("md.overclock", "", true);
        App app;
        ASSERT_EQ(app.status(), 0);
        EXPECT_EQ(gtk_widget_get_visible(app.system_widget("frame500")), present);
        // The scale itself stays where it is, bound either way.
        EXPECT_TRUE(gtk_widget_is_ancestor(app.system_widget("-md.overclock"),
                                           app.system_widget("frame500")));
    }
}

TEST(SystemPages, DependentWidgetsFollowTheirControls) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);

    // Start-up state from the fixture: spex off, territory export, 3D anaglyph, preset red_blue.
    EXPECT_FALSE(gtk_widget_is_sensitive(app.system_widget("-snes_faust.spex.sound")));
    // gtk_widget_is_sensitive takes the parents into account, so a widget inside a greyed box
    // counts as insensitive too.
    EXPECT_FALSE(gtk_widget_is_sensitive(app.system_widget("-sms.fm")));
    EXPECT_TRUE(gtk_widget_is_sensitive(app.system_widget("colorbox")));
    EXPECT_FALSE(gtk_widget_is_sensitive(app.system_widget("anacolorbox")));
    EXPECT_FALSE(gtk_widget_is_sensitive(app.system_widget("nonanabox")));

    // One step of a control, checked on both sides: at "from" the targets must be the opposite of
    // sensitive_after, at "to" equal to it. For -sms.territory going from export to domestic,
    // -sms.fm is greyed first and usable after.
    struct Case {
        const char* control;
        const char* from;
        const char* to;
        std::vector<const char*> targets;
        bool sensitive_after;
    };
    // In order: the preset rows need the 3D mode back at "anaglyph", where colorbox is sensitive.
    const Case cases[] = {
        {"-vb.3dmode",
         "anaglyph",
         "cscope",
         {"nonanabox", "-vb.default_color", "cbvbdefault"},
         true},
        {"-vb.3dmode", "anaglyph", "cscope", {"colorbox", "-vb.anaglyph.preset"}, false},
        {"-vb.3dmode", "hli", "anaglyph", {"nonanabox", "cbvbdefault"}, false},
        {"-vb.3dmode", "vli", "anaglyph", {"colorbox"}, true},
        {"-vb.anaglyph.preset",
         "red_blue",
         "disabled",
         {"anacolorbox", "-vb.anaglyph.lcolor", "-vb.anaglyph.rcolor", "cbvbdefault1",
          "cbvbdefault2"},
         true},
        {"-vb.anaglyph.preset",
         "disabled",
         "yellow_blue",
         {"-vb.anaglyph.lcolor", "cbvbdefault2"},
         false},
        {"-sms.territory", "export", "domestic", {"-sms.fm"}, true},
        {"-sms.territory", "domestic", "export", {"-sms.fm"}, false},
        {"-snes_faust.spex", "0", "1", {"-snes_faust.spex.sound"}, true},
        {"-snes_faust.spex", "1", "0", {"-snes_faust.spex.sound"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + ": " + c.from + " -> " + c.to);
        GtkWidget* control = app.system_widget(c.control);
        // Sets the starting state instead of relying on the row before. Only this control is
        // reset, so what a row leaves in another control still reaches the next one.
        set_state(control, c.from);
        for (const char* target : c.targets)
            EXPECT_EQ(gtk_widget_is_sensitive(app.system_widget(target)), !c.sensitive_after)
                << target;
        set_state(control, c.to);
        for (const char* target : c.targets)
            EXPECT_EQ(gtk_widget_is_sensitive(app.system_widget(target)), c.sensitive_after)
                << target;
    }

    // Greying the sound toggle out leaves its value alone.
    EXPECT_TRUE(gtk_toggle_button_get_active(
        GTK_TOGGLE_BUTTON(app.system_widget("-snes_faust.spex.sound"))));
    // The last row switched spex off, so the toggle is greyed at this point, yet its value is
    // still there and does not count as changed.
    EXPECT_STREQ(app.value("snes_faust.spex.sound"), "1");
    EXPECT_FALSE(app.changed("-snes_faust.spex.sound"));
}

TEST(SystemPages, BiosChooserRecordsThePickedFile) {
    Sandbox box;
    box.write_file("bios/scph5501.bin", "bios");
    const std::string bios = box.root() + "/bios/scph5501.bin";
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkWidget* entry = app.system_widget("-psx.bios_na");
    const std::string before = gtk_entry_get_text(GTK_ENTRY(entry));
    // If the entry held this path already, the last checks would pass without the chooser having
    // done anything.
    ASSERT_NE(before, bios);

    DialogAnswerer user;
    // Both answers are queued at once, one for each click below: the first chooser is cancelled,
    // the second picks the file.
    user.cancel().choose(bios);
    gtk_button_clicked(GTK_BUTTON(app.system_widget("button12")));
    // The click returns once the chooser has been answered, so the entry can be read straight
    // away.
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(entry)), before);
    EXPECT_FALSE(app.changed("-psx.bios_na"));

    gtk_button_clicked(GTK_BUTTON(app.system_widget("button12")));
    EXPECT_TRUE(user.done());
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(entry)), bios);
    EXPECT_STREQ(app.value("psx.bios_na"), bios.c_str());
    // Changed options keep the leading dash of the widget's name, while values are looked up
    // without it.
    EXPECT_EQ(app.changed_list(), std::vector<std::string>{"-psx.bios_na"});
}

} // namespace
