/*
 * Checks the two readings the front-end takes from the emulator's text: the version in the first
 * line of its output, and the options in its configuration file. A version is either refused, or
 * returned together with the series it belongs to. The configuration parser fills a table of names
 * and values and sets flags for the overclock options. Both take text that may be cut short,
 * malformed or absent, so many of the cases are about what must be refused or left out.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/emulator_cfg.h"

namespace {

struct VersionCase {
    const char* text;
    const char* version; // nullptr: refused
    // Refused rows leave this out, so the default also states what the series must be after a
    // refusal.
    EmulatorSeries series = EmulatorSeries::none;
};

const EmulatorSeries k09 = EmulatorSeries::v09x;
const EmulatorSeries k1 = EmulatorSeries::v1x;

TEST(AcceptedVersion, ReadsTheFirstLineByPosition) {
    const VersionCase cases[] = {
        // 0.9.x: the bytes by position, as they always were.
        {"Starting Mednafen 0.9.48\nmore\n", "Mednafen 0.9.48", k09},
        {"Starting Mednafen 0.9.39", "Mednafen 0.9.39", k09},       // exactly 15 bytes, 39
        {"Starting Mednafen 0.9.39.1\n", "Mednafen 0.9.39.1", k09}, // what the message asks for
        {"Starting Mednafen 0.9.38", nullptr},
        {"Starting Mednafen 0.9.40", "Mednafen 0.9.40", k09},
        {"Starting Mednafen 0.9.99-WIP", "Mednafen 0.9.99-WIP", k09},
        {"Starting Mednafen 0.9.39-UNSTABLE", "Mednafen 0.9.39-UNSTABLE", k09},
        {"Starting Mednafen 0.9.29", nullptr},
        {"Starting Mednafen 0.9.4", nullptr},              // 14 bytes
        {"Starting Mednafen 0.8.48", nullptr},             // byte 11 is not 9
        {"Starting Mednafen 0.9.\xd0\xb9\xd0", nullptr},   // beyond ASCII counts as low
        {"Mednafen\nStarting Mednafen 0.9.48\n", nullptr}, // no space in the first line
        {"Starting   Mednafen 0.9.48", nullptr},           // split at the first space
        {"", nullptr},
        {nullptr, nullptr},
        // 1.x: compared number by number with 1.21.0.
        {"Starting Mednafen 1.29.0\n", "Mednafen 1.29.0", k1},
        {"Starting Mednafen 1.21.0-UNSTABLE", "Mednafen 1.21.0-UNSTABLE", k1},
        {"Starting Mednafen 1.22.2", "Mednafen 1.22.2", k1},
        {"Starting Mednafen 1.32.1", "Mednafen 1.32.1", k1},
        {"Starting Mednafen 1.21.0.1", "Mednafen 1.21.0.1", k1},
        {"Starting Mednafen 2.0.0", "Mednafen 2.0.0", k1},
        {"Starting Mednafen 1.100.0", "Mednafen 1.100.0", k1},
        {"Starting Mednafen 01.021.000", "Mednafen 01.021.000", k1},
        {"Starting Mednafen 99999999999999999999.0.0", "Mednafen 99999999999999999999.0.0", k1},
        {"Starting Mednafen 1.20.9", nullptr},
        {"Starting Mednafen 1.9.39", nullptr}, // passed the byte test once
        {"Starting Mednafen 1.x", nullptr},
        {"Starting Mednafen 1.", nullptr},
        {"Starting Mednafen 1", nullptr},
        {"Starting Mednafen 1.29", nullptr},       // three numbers at least
        {"Starting Mednafen 1.29.0.0.0", nullptr}, // four at most
        {"Starting Mednafen 1.29..0", nullptr},
        {"Starting Mednafen 1.29.0-", nullptr},
        {"Starting Mednafen 1.29.0 extra", nullptr},
        {"Starting Mednafen 1.29.0\r\n", nullptr},
        {"Starting Mednafen 1.29.0-UN\xffSTABLE", nullptr},
        {"Starting Mednafen 18446744073709551617.0.0", "Mednafen 18446744073709551617.0.0", k1},
    };
    for (const auto& c : cases) {
        // Starts as an accepted series, not as none, so a refused text passes only if the call
        // itself resets the value.
        EmulatorSeries series = k1;
        gchar* got = accepted_version(c.text, &series);
        SCOPED_TRACE(c.text ? c.text : "(none)");
        EXPECT_EQ(series, c.series);
        if (c.version == nullptr)
            EXPECT_EQ(got, nullptr) << got;
        else
            EXPECT_STREQ(got, c.version);
        // A refused text gives a null pointer here, which g_free ignores.
        g_free(got);
    }
}

// One text holds a line for each rule. Only a line feed ends a line, and the first space splits
// name from value.
TEST(ParseCfgText, FollowsTheLineRules) {
    GHashTable* values = new_option_values();
    CfgFlags flags;
    const char text[] = ";VERSION 0.9.48\n"
                        "\n"
                        ";nes.overclock 1\n"
                        "video.fs 1\n"
                        "video.driver opengl\r\n"
                        "netplay.nick two words\n"
                        " leading\n"
                        "novalue\n"
                        "empty.value \n"
                        "video.fs 0\n"
                        "md.overclock 0\n"
                        "last.line no line feed";
    parse_cfg_text(text, values, &flags);

    // The name occurs twice, first with 1 and then with 0: the later line wins.
    EXPECT_STREQ(static_cast<char*>(g_hash_table_lookup(values, "video.fs")), "0");
    // The carriage return stays part of the value, as it is not taken for a line end.
    EXPECT_STREQ(static_cast<char*>(g_hash_table_lookup(values, "video.driver")), "opengl\r");
    EXPECT_STREQ(static_cast<char*>(g_hash_table_lookup(values, "netplay.nick")), "two words");
    // The line starts with its space, so the name before that space is empty.
    EXPECT_STREQ(static_cast<char*>(g_hash_table_lookup(values, "")), "leading");
    // A lookup gives null both for a missing name and for a name without a value; only the
    // contains check tells them apart. A name followed by a space has an empty string instead.
    EXPECT_TRUE(g_hash_table_contains(values, "novalue"));
    EXPECT_EQ(g_hash_table_lookup(values, "novalue"), nullptr);
    EXPECT_STREQ(static_cast<char*>(g_hash_table_lookup(values, "empty.value")), "");
    EXPECT_STREQ(static_cast<char*>(g_hash_table_lookup(values, "last.line")), "no line feed");
    EXPECT_FALSE(g_hash_table_contains(values, ";nes.overclock"));
    EXPECT_FALSE(flags.has_nes_overclock); // commented out
    EXPECT_TRUE(flags.has_md_overclock);   // whatever its value
    // Twelve lines leave eight names: the two comments and the blank line add none, and video.fs
    // counts once.
    EXPECT_EQ(g_hash_table_size(values), 8u);
    g_hash_table_destroy(values);
}

TEST(ParseCfgText, ANulByteEndsOnlyItsOwnLine) {
    GHashTable* values = new_option_values();
    CfgFlags flags;
    const char text[] = "video.fs 1\0garbage\n"
                        "na\0me value\n"
                        "\0nes.overclock 1\n"
                        "sound.volume 80\n"
                        "md.overclock 0";
    // The length is passed because the text has NULs inside; the subtracted byte is the terminator
    // that the compiler adds to the literal.
    parse_cfg_text(text, sizeof text - 1, values, &flags);
    EXPECT_STREQ(static_cast<char*>(g_hash_table_lookup(values, "video.fs")), "1");
    EXPECT_TRUE(g_hash_table_contains(values, "na"));
    EXPECT_EQ(g_hash_table_lookup(values, "na"), nullptr);
    EXPECT_STREQ(static_cast<char*>(g_hash_table_lookup(values, "sound.volume")), "80");
    EXPECT_FALSE(flags.has_nes_overclock); // that line is empty before its NUL
    EXPECT_TRUE(flags.has_md_overclock);
    EXPECT_EQ(g_hash_table_size(values), 4u);
    g_hash_table_destroy(values);
}

TEST(ParseCfgText, SurvivesHostileText) {
    GHashTable* values = new_option_values();
    CfgFlags flags;
    flags.has_nes_overclock = true; // never cleared
    std::string text = "bad.utf8 \xff\xfe\n";
    // A name of 200000 bytes, to show that no fixed line length is assumed; it is one of the three
    // entries counted below.
    text += std::string(200000, 'x') + " long\n";
    text += "nes.overclock";
    parse_cfg_text(text.c_str(), values, &flags);
    // Empty and null text must leave the table and the flags as the first call filled them.
    parse_cfg_text("", values, &flags);
    parse_cfg_text(nullptr, values, &flags);
    EXPECT_TRUE(flags.has_nes_overclock);
    EXPECT_STREQ(static_cast<char*>(g_hash_table_lookup(values, "bad.utf8")), "\xff\xfe");
    EXPECT_EQ(g_hash_table_size(values), 3u);
    g_hash_table_destroy(values);
}

} // namespace
