#include "settings/color_text.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char* text;
    bool ok;
    guint8 red, green, blue;
};

// Reading skips the first two characters whatever they are and accepts the
// digit counts GDK accepts after "#".
const ReadCase kReadCases[] = {
    {"0xff8000", true, 0xFF, 0x80, 0x00}, // lower case
    {"0xFF8000", true, 0xFF, 0x80, 0x00}, // upper case
    {"0xAbCdEf", true, 0xAB, 0xCD, 0xEF}, // mixed case
    {"0x000000", true, 0x00, 0x00, 0x00},
    {"0xFFFFFF", true, 0xFF, 0xFF, 0xFF},
    {"##00FF00", true, 0x00, 0xFF, 0x00}, // any two leading characters
    {"zz123456", true, 0x12, 0x34, 0x56},
    {"0xf80", true, 0xFF, 0x88, 0x00},          // 3 digits widen by repetition
    {"0xfff000888", true, 0xFF, 0x00, 0x88},    // 9 digits keep the high byte
    {"0x123456789abc", true, 0x12, 0x56, 0x9A}, // 12 digits keep the high byte
    {"0x", false, 0, 0, 0},
    {"", false, 0, 0, 0},
    {"0", false, 0, 0, 0},
    {"0xFF00", false, 0, 0, 0},             // 4 digits
    {"0xFF00000", false, 0, 0, 0},          // 7 digits
    {"0x1234567890abcdef", false, 0, 0, 0}, // 16 digits
    {"0xGG0000", false, 0, 0, 0},           // not hexadecimal
    {"0xFF0000 ", false, 0, 0, 0},          // trailing blank from the file
    {"0xFF0000\r", false, 0, 0, 0},         // carriage return from the file
    {" 0xFF0000", false, 0, 0, 0},          // shifted by a leading blank
    {"red", false, 0, 0, 0},                // colour names are not colour texts
    {"\xd1\x91"
     "xFF0000",
     true, 0xFF, 0x00, 0x00}, // "ё" is one character, not two bytes
};

TEST(ColorTextRead, Table) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.text);
        Rgb8 rgb;
        rgb.red = 1;
        rgb.green = 2;
        rgb.blue = 3;
        ASSERT_EQ(color_text_read(c.text, &rgb), c.ok);
        if (c.ok) {
            EXPECT_EQ(rgb.red, c.red);
            EXPECT_EQ(rgb.green, c.green);
            EXPECT_EQ(rgb.blue, c.blue);
        } else {
            // A rejected text leaves the colour as it was.
            EXPECT_EQ(rgb.red, 1);
            EXPECT_EQ(rgb.green, 2);
            EXPECT_EQ(rgb.blue, 3);
        }
    }
}

// Sixteen bits a channel, as gdk_color_parse gives them for "#" and the same digits.
TEST(ColorTextRead, WideChannelsAsGdkReadsThem) {
    const struct {
        const char* text;
        guint16 red, green, blue;
    } cases[] = {
        {"0x00FF00", 0x0000, 0xFFFF, 0x0000},       {"0xaBcDeF", 0xABAB, 0xCDCD, 0xEFEF},
        {"0xf80", 0xFFFF, 0x8888, 0x0000},          {"0xabc123def", 0xABCA, 0x1231, 0xDEFD},
        {"0x123456789abc", 0x1234, 0x5678, 0x9ABC}, // 12 digits are kept exactly
        {"0xffffffffffff", 0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Rgb16 rgb;
        ASSERT_TRUE(color_text_read(c.text, &rgb));
        EXPECT_EQ(rgb.red, c.red);
        EXPECT_EQ(rgb.green, c.green);
        EXPECT_EQ(rgb.blue, c.blue);
    }
    Rgb16 kept;
    kept.red = 7;
    EXPECT_FALSE(color_text_read("0xFF00", &kept));
    EXPECT_EQ(kept.red, 7);
    EXPECT_FALSE(color_text_read(nullptr, &kept));
}

TEST(ColorTextRead, ALeadByteAtTheEndStopsAtTheTerminator) {
    // Bytes after the terminator read as a valid colour should the skip run past it.
    const char lone_lead[] = "\xF4\0"
                             "abcdef";
    const char second_lead[] = "0\xE0\0"
                               "abcdefa";
    const char after_lead[] = "\xF0\x9F\0"
                              "abcde";
    for (const char* text : {lone_lead, second_lead, after_lead}) {
        Rgb8 rgb;
        EXPECT_FALSE(color_text_read(text, &rgb)) << text;
    }
}

TEST(ColorTextRead, NullIsNoColour) {
    Rgb8 rgb;
    EXPECT_FALSE(color_text_read(nullptr, &rgb));
}

TEST(ColorTextWrite, UpperCaseZeroPadded) {
    const struct {
        guint8 r, g, b;
        const char* text;
    } cases[] = {
        {0x00, 0xFF, 0x00, "0x00FF00"}, {0xFF, 0x80, 0x00, "0xFF8000"},
        {0x0A, 0x0B, 0x0C, "0x0A0B0C"}, {0x00, 0x00, 0x00, "0x000000"},
        {0xFF, 0xFF, 0xFF, "0xFFFFFF"}, {0xAB, 0xCD, 0xEF, "0xABCDEF"},
    };
    for (const auto& c : cases) {
        Rgb8 rgb;
        rgb.red = c.r;
        rgb.green = c.g;
        rgb.blue = c.b;
        EXPECT_EQ(color_text_write(rgb), c.text);
    }
}

TEST(ColorText, RoundTripEveryChannelValue) {
    for (int v = 0; v < 256; ++v) {
        Rgb8 in;
        in.red = static_cast<guint8>(v);
        in.green = static_cast<guint8>(255 - v);
        in.blue = static_cast<guint8>(v ^ 0x5A);
        Rgb8 out;
        ASSERT_TRUE(color_text_read(color_text_write(in).c_str(), &out)) << v;
        EXPECT_EQ(out.red, in.red);
        EXPECT_EQ(out.green, in.green);
        EXPECT_EQ(out.blue, in.blue);
    }
}

} // namespace
