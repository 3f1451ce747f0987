// Which options the installed emulator has, judged by its real default configurations, and the
// value lists that differ by platform and version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sound_drivers.h"
#include "settings/emulator_cfg.h"
#include "settings/known_options.h"
#include "settings/version_values.h"

namespace {

struct Known {
    GHashTable* set = nullptr;
    gchar* names = nullptr;
    explicit Known(const std::string& fixture) {
        gchar* text = nullptr;
        const std::string path = std::string(FIXTURE_DIR) + "/emulator/" + fixture;
        EXPECT_TRUE(g_file_get_contents(path.c_str(), &text, nullptr, nullptr)) << path;
        GHashTable* values = new_option_values();
        CfgFlags flags;
        parse_cfg_text(text, values, &flags);
        g_free(text);
        set = configuration_names(values, &names);
        g_hash_table_destroy(values);
    }
    ~Known() {
        g_hash_table_destroy(set);
        g_free(names);
    }
    Known(const Known&) = delete;
    Known& operator=(const Known&) = delete;
};

std::string text_or_null(gchar* text) {
    std::string out = text != nullptr ? text : "(null)";
    g_free(text);
    return out;
}

const char k048[] = "mednafen-09x.cfg-0.9.48-default";
const char k129[] = "mednafen.cfg-1.29.0-default";
const char k132[] = "mednafen.cfg-1.32.1-default";

// Each name as the front-end would pass it, and what becomes of it restored from the
// preferences with each version's configuration: the name kept, or "(null)" for dropped.
struct RestoreRow {
    const char* name;
    const char* v048;
    const char* v129;
    const char* v132;
};

const RestoreRow kRestoreRows[] = {
    // No official version ever had them.
    {"-nes.overclock", "(null)", "(null)", "(null)"},
    {"-md.overclock", "(null)", "(null)", "(null)"},
    {"-pcfx.input.port1.gamepad.rapid_i", "(null)", "(null)", "(null)"},
    // Removed in 0.9.44.
    {"-wswan.rotateinput", "(null)", "(null)", "(null)"},
    // A setting up to 1.23, only an ignored argument after it.
    {"-ss.midsync", "-ss.midsync", "(null)", "(null)"},
    // Always passed as a fixed piece; 1.32 keeps it only as an alias.
    {"-psx.dbg_level", "-psx.dbg_level", "-psx.dbg_level", "(null)"},
    // The renamed shader, for every module the widgets can name.
    {"-nes.pixshader", "-nes.shader", "-nes.shader", "-nes.shader"},
    {"-snes_faust.pixshader", "-snes_faust.shader", "-snes_faust.shader", "-snes_faust.shader"},
    {"-pce_fast.pixshader", "-pce_fast.shader", "-pce_fast.shader", "-pce_fast.shader"},
    {"-nes.shader", "-nes.shader", "-nes.shader", "-nes.shader"},
    // Ordinary options of every version.
    {"-video.driver", "-video.driver", "-video.driver", "-video.driver"},
    {"-video.disable_composition", "-video.disable_composition", "-video.disable_composition",
     "-video.disable_composition"},
    {"-wswan.input.builtin", "-wswan.input.builtin", "-wswan.input.builtin",
     "-wswan.input.builtin"},
    {"-command.toggle_state_rewind", "-command.toggle_state_rewind", "-command.toggle_state_rewind",
     "-command.toggle_state_rewind"},
    {"-nes.input.port1.gamepad.a", "-nes.input.port1.gamepad.a", "-nes.input.port1.gamepad.a",
     "-nes.input.port1.gamepad.a"},
    // Not an option at all.
    {"-bogus.option", "(null)", "(null)", "(null)"},
};

TEST(KnownOptions, RealConfigurationsDecideWhatIsKeptRenamedOrDropped) {
    Known v048(k048), v129(k129), v132(k132);
    for (const RestoreRow& row : kRestoreRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text_or_null(restorable_option_name(v048.set, row.name)), row.v048);
        EXPECT_EQ(text_or_null(restorable_option_name(v129.set, row.name)), row.v129);
        EXPECT_EQ(text_or_null(restorable_option_name(v132.set, row.name)), row.v132);
    }
    // What the configuration holds is known; the alias is not, only its new name.
    EXPECT_TRUE(emulator_knows(v129.set, "-nes.shader"));
    EXPECT_FALSE(emulator_knows(v129.set, "-nes.pixshader"));
}

TEST(KnownOptions, ShaderAliasOnlyWhereTheNewNameStandsAndTheOldDoesNot) {
    GHashTable* known = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_add(known, const_cast<char*>("nes.shader"));
    g_hash_table_add(known, const_cast<char*>("gb.pixshader"));
    g_hash_table_add(known, const_cast<char*>("gb.shader"));
    g_hash_table_add(known, const_cast<char*>("shader"));
    const struct {
        const char* name;
        const char* passed;
    } cases[] =
        {
            {"-nes.pixshader", "-nes.shader"},
            {"-gb.pixshader", "-gb.pixshader"},     // an emulator that still has the old setting
            {"-lynx.pixshader", "-lynx.pixshader"}, // neither: stays, and is unknown
            {"-.pixshader", "-.pixshader"},         // no module before the tail
            {"-pixshader", "-pixshader"},
            {"nes.pixshader", "nes.pixshader"}, // not a full name
            {"-nes.pixshaderx", "-nes.pixshaderx"},
            {"-nes.xpixshader", "-nes.xpixshader"},
            {"", ""},
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_or_null(emulator_option_name(known, c.name)), c.passed);
    }
    EXPECT_EQ(text_or_null(emulator_option_name(known, nullptr)), "(null)");
    EXPECT_EQ(text_or_null(restorable_option_name(known, "-lynx.pixshader")), "(null)");
    g_hash_table_destroy(known);
}

TEST(KnownOptions, WithoutAConfigurationEveryOptionCountsAsKnown) {
    EXPECT_TRUE(emulator_knows(nullptr, "-nes.overclock"));
    EXPECT_FALSE(emulator_knows(nullptr, nullptr));
    EXPECT_EQ(text_or_null(emulator_option_name(nullptr, "-nes.pixshader")), "-nes.pixshader");
    EXPECT_EQ(text_or_null(restorable_option_name(nullptr, "-nes.overclock")), "-nes.overclock");
}

TEST(KnownOptions, ConfigurationNamesAreACopyOfTheKeys) {
    GHashTable* values = new_option_values();
    CfgFlags flags;
    parse_cfg_text(";VERSION 1.29.0\nvideo.fs 0\nnovalue\n\nnes.shader none\n", values, &flags);
    gchar* block = nullptr;
    GHashTable* names = configuration_names(values, &block);
    // Later insertions into the values, as the preferences make, leave the names alone; so
    // does freeing the values' own strings.
    g_hash_table_insert(values, g_strdup("nes.overclock"), g_strdup("1"));
    g_hash_table_remove(values, "video.fs");
    g_hash_table_destroy(values);
    EXPECT_EQ(g_hash_table_size(names), 3u);
    for (const char* name : {"video.fs", "novalue", "nes.shader"})
        EXPECT_TRUE(g_hash_table_contains(names, name)) << name;
    EXPECT_FALSE(g_hash_table_contains(names, "nes.overclock"));
    g_hash_table_destroy(names);
    g_free(block);

    // An empty configuration gives an empty set.
    values = new_option_values();
    names = configuration_names(values, &block);
    EXPECT_EQ(g_hash_table_size(names), 0u);
    g_hash_table_destroy(names);
    g_free(block);
    g_hash_table_destroy(values);
}

std::vector<std::string> listed(const char* const* values) {
    std::vector<std::string> out;
    for (; *values != nullptr; ++values)
        out.push_back(*values);
    return out;
}

TEST(ValueLists, DriversOfThisPlatformAndVersion) {
    using V = std::vector<std::string>;
    EXPECT_EQ(listed(sound_driver_values()), (V{"default", "alsa", "oss", "sdl", "jack"}));
    EXPECT_EQ(listed(video_driver_values(EmulatorSeries::v1x)), (V{"default", "opengl", "softfb"}));
    EXPECT_EQ(listed(video_driver_values(EmulatorSeries::v09x)), (V{"opengl", "sdl", "overlay"}));
    EXPECT_EQ(listed(video_driver_values(EmulatorSeries::none)), (V{"opengl", "sdl", "overlay"}));
}

TEST(ValueLists, WhichDriversEnableTheirDependentOption) {
    const struct {
        const char* driver;
        bool period; // "-sound.period_time", Linux
        bool gl09x;  // "-video.glvsync" with 0.9.x (and no known version)
        bool gl1x;   // "-video.glvsync" with 1.x
    } cases[] = {
        {"default", true, false, true},   {"alsa", true, false, false},
        {"oss", true, false, false},      {"sdl", true, false, false},
        {"jack", false, false, false},    {"dummy", false, false, false},
        {"wasapi", false, false, false},  {"dsound", false, false, false},
        {"opengl", false, true, true},    {"softfb", false, false, false},
        {"overlay", false, false, false}, {"Default", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        EXPECT_EQ(sound_driver_takes_period_time(c.driver), c.period);
        EXPECT_EQ(video_driver_takes_glvsync(EmulatorSeries::v09x, c.driver), c.gl09x);
        EXPECT_EQ(video_driver_takes_glvsync(EmulatorSeries::none, c.driver), c.gl09x);
        EXPECT_EQ(video_driver_takes_glvsync(EmulatorSeries::v1x, c.driver), c.gl1x);
    }
    EXPECT_FALSE(sound_driver_takes_period_time(nullptr));
    EXPECT_FALSE(video_driver_takes_glvsync(EmulatorSeries::v1x, nullptr));
}

} // namespace
