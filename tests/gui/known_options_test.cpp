// Options the installed emulator lacks, judged by its real default configurations: their
// widgets go insensitive with a tooltip saying why, per system on every switch; restored
// preferences drop them with a log line; a launch never passes them; the renamed shader is read
// and passed under its new name. Also the driver lists of this platform and version.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "launch/launch.h"
#include "prefs_helpers.h"
#include "settings/binding.h"
#include "settings_helpers.h"
#include "shell/pieces.h"

namespace {

using namespace settings_test;
using Names = std::vector<std::string>;

const char kUnknownTip[] =
    "Эта версия Mednafen не знает этой настройки: она отключена и не передаётся эмулятору.";

// A real version as the stand-in plays it: its version line and its real default
// configuration, written on the first run.
struct RealVersion {
    const char* version; // the first line's number
    const char* cfg;     // fixture, tests/fixtures/emulator/
};
const RealVersion k048 = {"0.9.48", "mednafen-09x.cfg-0.9.48-default"};
const RealVersion k129 = {"1.29.0", "mednafen.cfg-1.29.0-default"};
const RealVersion k132 = {"1.32.1", "mednafen.cfg-1.32.1-default"};

std::string cfg_file(const RealVersion& v) {
    return v.version[0] == '0' ? "emu/mednafen-09x.cfg" : "emu/mednafen.cfg";
}

void use_real_version(Sandbox& box, const RealVersion& v) {
    box.write_control(std::string("version=Starting Mednafen ") + v.version + "\ncfg=" + v.cfg +
                      "\n");
    box.prepare_emulator_files();
    ASSERT_TRUE(box.exists(cfg_file(v))) << v.version;
}

std::string tooltip(GtkWidget* widget) {
    gchar* text = gtk_widget_get_tooltip_text(widget);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The tooltip a widget has in the document itself, before anything judged it.
std::string document_tooltip(const char* doc_text, const char* id) {
    GtkBuilder* builder = gtk_builder_new();
    EXPECT_TRUE(gtk_builder_add_from_string(builder, doc_text, -1, nullptr));
    std::string out = tooltip(GTK_WIDGET(gtk_builder_get_object(builder, id)));
    free_document(builder);
    return out;
}

// Every bound widget of both documents whose option is marked unknown now, by builder id, once
// every page has been shown.
std::set<std::string> marked_ids(App& app) {
    build_every_piece(app.gui());
    std::set<std::string> ids;
    for (GtkBuilder* builder : {app.gui()->main_builder, app.gui()->system_builder}) {
        GSList* objects = gtk_builder_get_objects(builder);
        for (GSList* l = objects; l != nullptr; l = l->next)
            if (GTK_IS_WIDGET(l->data) && g_object_get_data(G_OBJECT(l->data), "cname") &&
                is_unknown_option(GTK_WIDGET(l->data)))
                ids.insert(gtk_buildable_get_name(GTK_BUILDABLE(l->data)));
        g_slist_free(objects);
    }
    return ids;
}

Names rows_of(GtkWidget* combo) {
    return text_column(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), 0, "");
}

Names system_ids(App& app) {
    return text_column(
        GTK_TREE_MODEL(gtk_builder_get_object(app.gui()->main_builder, "liststore3")), 1, "");
}

void expect_marked(GtkWidget* widget, const std::string& own_tip) {
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(is_unknown_option(widget));
    EXPECT_FALSE(gtk_widget_get_sensitive(widget));
    EXPECT_EQ(tooltip(widget), own_tip.empty() ? kUnknownTip : kUnknownTip + ("\n\n" + own_tip));
    GList* labels = gtk_widget_list_mnemonic_labels(widget);
    for (GList* l = labels; l != nullptr; l = l->next)
        EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(l->data))) << "its caption";
    g_list_free(labels);
}

struct VersionRow {
    RealVersion version;
    EmulatorSeries series;
    std::set<std::string> unknown; // builder ids of the widgets the version lacks
    Names video_drivers;
    const char* video_shown; // the driver its default configuration shows
};

TEST(UnknownOptions, WidgetsOfSettingsTheVersionLacksTurnInsensitive) {
    const std::set<std::string> never = {"-nes.overclock", "-md.overclock", "-wswan.rotateinput"};
    std::set<std::string> since_124 = never;
    since_124.insert("-ss.midsync");
    const Names old_drivers = {"opengl", "sdl", "overlay"};
    const Names new_drivers = {"default", "opengl", "softfb"};
    const VersionRow rows[] = {
        {k048, EmulatorSeries::v09x, never, old_drivers, "opengl"},
        {k129, EmulatorSeries::v1x, since_124, new_drivers, "default"},
        {k132, EmulatorSeries::v1x, since_124, new_drivers, "default"},
    };
    for (const VersionRow& row : rows) {
        SCOPED_TRACE(row.version.version);
        Sandbox box;
        use_real_version(box, row.version);
        box.set_cfg_line("nes.shader", "scale2x", false, cfg_file(row.version));
        App app;
        ASSERT_EQ(app.status(), 0);
        ASSERT_EQ(app.gui()->emulator_series, row.series);
        EXPECT_EQ(marked_ids(app), row.unknown);
        expect_marked(app.system_widget("-wswan.rotateinput"),
                      document_tooltip(piece_text("wswan").c_str(), "-wswan.rotateinput"));
        expect_marked(app.system_widget("-nes.overclock"),
                      document_tooltip(piece_text("nes").c_str(), "-nes.overclock"));
        // The two frames stay hidden as before.
        EXPECT_FALSE(gtk_widget_get_visible(app.system_widget("frame400")));
        EXPECT_FALSE(gtk_widget_get_visible(app.system_widget("frame500")));

        // The version's video drivers, the OpenGL ones enabling vsync, from the start.
        GtkWidget* video = app.main_widget("-video.driver");
        GtkWidget* glvsync = app.main_widget("-video.glvsync");
        EXPECT_EQ(rows_of(video), row.video_drivers);
        EXPECT_EQ(combo_text(video), row.video_shown);
        EXPECT_TRUE(gtk_widget_get_sensitive(glvsync));
        for (const std::string& driver : row.video_drivers) {
            ASSERT_TRUE(set_combo_text(video, driver));
            EXPECT_EQ(bool(gtk_widget_get_sensitive(glvsync)),
                      driver == "opengl" ||
                          (driver == "default" && row.series == EmulatorSeries::v1x))
                << driver;
        }
        EXPECT_EQ(rows_of(app.main_widget("-sound.driver")),
                  (Names{"default", "alsa", "oss", "sdl", "jack"}));
        EXPECT_TRUE(gtk_widget_get_sensitive(app.main_widget("-sound.period_time")));

        // Every system: its shader is shown from the new name, and nothing per system is
        // marked.
        for (const std::string& id : system_ids(app)) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(select_system(app, id));
            EXPECT_EQ(marked_ids(app), row.unknown);
            GtkWidget* shader = app.main_widget(".pixshader");
            EXPECT_TRUE(gtk_widget_get_sensitive(shader));
            EXPECT_EQ(combo_text(shader), id == "-nes" ? "scale2x" : "none");
        }
        // An edit records the new name, the one the file has.
        ASSERT_TRUE(select_system(app, "-nes"));
        ASSERT_TRUE(set_combo_text(app.main_widget(".pixshader"), "autoip"));
        EXPECT_STREQ(app.value("nes.shader"), "autoip");
        EXPECT_TRUE(app.changed("-nes.shader"));
        EXPECT_FALSE(app.changed("-nes.pixshader"));
        EXPECT_EQ(app.value("nes.pixshader"), nullptr);
    }
}

// The stand-in's configuration is meant to hold every option a widget offers: none is marked,
// on any system. A widget marked here is a gap in tests/fixtures/cfg or an option no emulator
// ever had.
TEST(UnknownOptions, TheStandInsConfigurationKnowsEveryWidget) {
    Sandbox box;
    box.prepare_emulator_files();
    App app;
    ASSERT_EQ(app.status(), 0);
    for (const std::string& id : system_ids(app)) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(select_system(app, id));
        EXPECT_EQ(marked_ids(app), std::set<std::string>{});
    }
    // It still has the old shader setting: no renaming there.
    ASSERT_TRUE(select_system(app, "-gb"));
    ASSERT_TRUE(set_combo_text(app.main_widget(".pixshader"), "sabr"));
    EXPECT_TRUE(app.changed("-gb.pixshader"));
    EXPECT_STREQ(app.value("gb.pixshader"), "sabr");
}

TEST(UnknownOptions, PerSystemWidgetsAreJudgedAgainOnEverySwitch) {
    Sandbox box;
    use_real_version(box, k129);
    box.set_cfg_line("gb.shader", "", true, cfg_file(k129));
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkWidget* shader = app.main_widget(".pixshader");
    const std::string own = document_tooltip(piece_text("systems-filters").c_str(), ".pixshader");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(select_system(app, "-gb"));
        expect_marked(shader, own);
        ASSERT_TRUE(select_system(app, "-nes"));
        EXPECT_FALSE(is_unknown_option(shader));
        EXPECT_TRUE(gtk_widget_get_sensitive(shader));
        EXPECT_EQ(tooltip(shader), own);
    }
    EXPECT_TRUE(app.changed_list().empty()) << "switching records nothing";
}

// A rule that enables a widget whose option the emulator lacks leaves it insensitive; what the
// rule wanted comes back if the mark goes.
TEST(UnknownOptions, DependentRulesCannotEnableAnUnknownOption) {
    Sandbox box;
    box.prepare_emulator_files();
    box.set_cfg_line("video.glvsync", "", true);
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkWidget* glvsync = app.main_widget("-video.glvsync");
    GtkWidget* driver = app.main_widget("-video.driver");
    ASSERT_TRUE(is_unknown_option(glvsync));
    for (const char* row : {"sdl", "opengl"}) {
        ASSERT_TRUE(set_combo_text(driver, row));
        EXPECT_FALSE(gtk_widget_get_sensitive(glvsync)) << row;
    }
    mark_unknown_option(glvsync, false, app.gui());
    EXPECT_TRUE(gtk_widget_get_sensitive(glvsync)); // "opengl" is shown
    mark_unknown_option(glvsync, true, app.gui());
    ASSERT_TRUE(set_combo_text(driver, "sdl"));
    mark_unknown_option(glvsync, false, app.gui());
    EXPECT_FALSE(gtk_widget_get_sensitive(glvsync));
}

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(UnknownOptions, ARenamedRestoredOptionKeepsAValueWithThePreferencesOwnEscapes) {
    Sandbox box;
    use_real_version(box, k129);
    // "\f" is one of the escapes the key file's own string reader refuses.
    prefs_test::write_path(box.prefs_file(), "[Emulator]\n-vb.pixshader=\\fautoip\n");
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_EQ(app.changed_list(), (Names{"-vb.shader"}));
    EXPECT_STREQ(app.value("vb.shader"), "\fautoip");
}

TEST(UnknownOptions, RestoredOnesAreDroppedAndALaunchNeverPassesThem) {
    Sandbox box;
    use_real_version(box, k129);
    box.write_file("games/Game.nes", "");
    prefs_test::write_path(box.prefs_file(), "[GUI]\nTooltips=false\n[Emulator]\n"
                                             "-nes.overclock=2\n-wswan.rotateinput=1\n"
                                             "-nes.pixshader=scale2x\n-gb.pixshader=sabr\n"
                                             "-gb.shader=ipsharper\n-sound.volume=42\n");
    App app;
    ASSERT_EQ(app.status(), 0);
    // The old shader name takes the new one; a value saved under the new name wins.
    EXPECT_EQ(app.changed_list(), (Names{"-gb.shader", "-nes.shader", "-sound.volume"}));
    EXPECT_STREQ(app.value("nes.shader"), "scale2x");
    EXPECT_STREQ(app.value("gb.shader"), "ipsharper");
    EXPECT_EQ(app.value("nes.overclock"), nullptr);
    const std::string log = app.frontend_log();
    for (const char* name : {"-nes.overclock", "-wswan.rotateinput"})
        EXPECT_EQ(count_of(log, std::string("Сохранённая настройка ") + name +
                                    " пропущена: эта версия Mednafen её не знает.\n"),
                  1)
            << log;
    EXPECT_EQ(count_of(log, "Сохранённая настройка"), 2) << log;
    // With tooltips switched off the explanation waits for the switch too.
    GtkWidget* overclock = app.system_widget("-nes.overclock");
    EXPECT_FALSE(gtk_widget_get_has_tooltip(overclock));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app.settings_widget("showtooltips")), TRUE);
    EXPECT_TRUE(gtk_widget_get_has_tooltip(overclock));

    // A binding captured for a control the emulator lacks still joins the changed options.
    g_hash_table_add(app.gui()->changed_options, g_strdup("-pcfx.input.port1.gamepad.rapid_i"));
    g_hash_table_insert(app.gui()->option_values, g_strdup("pcfx.input.port1.gamepad.rapid_i"),
                        g_strdup("keyboard 0x0 4"));
    GuiState* gui = app.gui();
    gui->rom_path = g_strdup((box.root() + "/games/Game.nes").c_str());
    play_exec(nullptr, gui);
    ASSERT_TRUE(run_until([gui] { return gui->executing == 0; }, 10000));
    const Names args = box.last_arguments();
    for (const char* name : {"-nes.overclock", "-wswan.rotateinput", "-nes.pixshader",
                             "-gb.pixshader", "-pcfx.input.port1.gamepad.rapid_i"})
        EXPECT_EQ(std::count(args.begin(), args.end(), name), 0) << name;
    EXPECT_EQ(argument_after(args, "-nes.shader"), "scale2x");
    EXPECT_EQ(argument_after(args, "-gb.shader"), "ipsharper");
    EXPECT_EQ(argument_after(args, "-sound.volume"), "42");
    EXPECT_EQ(argument_after(args, "-psx.dbg_level"), "0");
    EXPECT_EQ(args.size(), 3u * 2 + 2 + 1);
    // The emulator keeps what it was given under the new name.
    const std::string saved = box.read_file(cfg_file(k129));
    EXPECT_NE(saved.find("\nnes.shader scale2x\n"), std::string::npos);
    EXPECT_EQ(saved.find("pixshader"), std::string::npos);
    EXPECT_EQ(count_of(app.frontend_log(), "Настройка -pcfx.input.port1.gamepad.rapid_i не "
                                           "передаётся: эта версия Mednafen её не знает.\n"),
              1);
}

// ---------------------------------------------------------------------------------------------
// The driver lists

TEST(DriverLists, LinuxSoundDriversAndThe09xVideoDriversWithTheirRulesFromTheStart) {
    const struct {
        const char* sound;
        bool period;
        const char* video;
        bool glvsync;
    } cases[] = {
        {"default", true, "opengl", true},
        {"jack", false, "sdl", false},
        {"oss", true, "overlay", false},
        {"dsound", true, "softfb",
         true}, // no such row: the first rows stay, "default" and "opengl"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        Sandbox box;
        box.prepare_emulator_files();
        box.set_cfg_line("sound.driver", c.sound);
        box.set_cfg_line("video.driver", c.video);
        App app;
        ASSERT_EQ(app.status(), 0);
        GtkWidget* sound = app.main_widget("-sound.driver");
        GtkWidget* video = app.main_widget("-video.driver");
        EXPECT_EQ(rows_of(sound), (Names{"default", "alsa", "oss", "sdl", "jack"}));
        EXPECT_EQ(rows_of(video), (Names{"opengl", "sdl", "overlay"}));
        EXPECT_EQ(bool(gtk_widget_get_sensitive(app.main_widget("-sound.period_time"))), c.period);
        EXPECT_EQ(bool(gtk_widget_get_sensitive(app.main_widget("-video.glvsync"))), c.glvsync);
        // The start-up fill records nothing; a pick records the row's text.
        EXPECT_TRUE(app.changed_list().empty());
        ASSERT_TRUE(set_combo_text(sound, "alsa"));
        EXPECT_STREQ(app.value("sound.driver"), "alsa");
        EXPECT_TRUE(app.changed("-sound.driver"));
    }
}

TEST(DriverLists, RestoredDriversTheListsLackAreDroppedWithALogLine) {
    const struct {
        RealVersion version;
        const char* sound; // restored
        const char* video; // restored
        bool sound_kept;
        bool video_kept;
    } cases[] = {
        {k129, "dsound", "sdl", false, false}, // Windows sound, a 0.9.x video name
        {k129, "alsa", "softfb", true, true},
        {k048, "wasapi", "softfb", false, false}, // softfb is refused by 0.9.x
        {k048, "jack", "overlay", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + " " + c.video);
        Sandbox box;
        use_real_version(box, c.version);
        prefs_test::write_path(box.prefs_file(), std::string("[Emulator]\n-sound.driver=") +
                                                     c.sound + "\n-video.driver=" + c.video + "\n");
        App app;
        ASSERT_EQ(app.status(), 0);
        EXPECT_EQ(app.changed("-sound.driver"), c.sound_kept);
        EXPECT_EQ(app.changed("-video.driver"), c.video_kept);
        const std::string log = app.frontend_log();
        EXPECT_EQ(count_of(log, std::string("Сохранённое значение «") + c.sound +
                                    "» настройки -sound.driver пропущено"),
                  c.sound_kept ? 0 : 1)
            << log;
        EXPECT_EQ(count_of(log, std::string("Сохранённое значение «") + c.video +
                                    "» настройки -video.driver пропущено"),
                  c.video_kept ? 0 : 1)
            << log;
        if (c.sound_kept) {
            EXPECT_EQ(combo_text(app.main_widget("-sound.driver")), c.sound);
        }
    }
}

} // namespace
