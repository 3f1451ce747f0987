#include "settings/value_text.h"

#include "comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct NumberCase {
    double value;
    int digits;
    const char* text;
};

const NumberCase kNumberCases[] = {
    // No digits: "%i" of the value truncated toward zero.
    {3.9, 0, "3"},
    {2.9, 0, "2"},
    {-37.6, 0, "-37"},
    {-0.5, 0, "0"},
    {65536, 0, "65536"},
    {0, 0, "0"},
    {1e12, 0, "2147483647"}, // beyond int: held at the limit, not undefined
    {-1e12, 0, "-2147483648"},
    {7.5, -1, "7"}, // a negative digit count counts as none
    // Digits: "%.*f" with that many decimals.
    {1.5, 2, "1.50"},
    {0.75, 2, "0.75"},
    {256, 2, "256.00"},
    {0.01, 2, "0.01"},
    {0.000035, 7, "0.0000350"},
    {1.0 / 3.0, 3, "0.333"},
    {2.0 / 3.0, 6, "0.666667"},
    {-1.25, 1, "-1.2"}, // round half to even, as printf does
    {-0.004, 2, "-0.00"},
};

TEST(ValueText, NumbersForEveryDigitCount) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(std::to_string(c.value) + " with " + std::to_string(c.digits) + " digits");
        g_autofree gchar* text = number_value_text(c.value, c.digits);
        EXPECT_STREQ(text, c.text);
    }
    // The largest doubles fit, whole: 301 integer digits, the point and two decimals.
    g_autofree gchar* huge = number_value_text(1e300, 2);
    EXPECT_EQ(strlen(huge), 304u);
    EXPECT_EQ(std::string(huge).substr(301), ".00");
    g_autofree gchar* nan = number_value_text(std::nan(""), 2);
    EXPECT_STREQ(nan, "0.00");
}

TEST(ValueText, NumbersUseAPointInARussianLocale) {
    CommaLocale russian;
    ASSERT_TRUE(russian.active()) << russian.failure();
    char check[16];
    snprintf(check, sizeof check, "%.2f", 1.5);
    ASSERT_STREQ(check, "1,50"); // the locale is in effect
    g_autofree gchar* text = number_value_text(1.5, 2);
    g_autofree gchar* small = number_value_text(0.000035, 7);
    EXPECT_STREQ(text, "1.50");
    EXPECT_STREQ(small, "0.0000350");
    EXPECT_DOUBLE_EQ(number_from_value_text("0.75"), 0.75);
    EXPECT_DOUBLE_EQ(number_from_value_text("0,75"), 0); // the file's "," is no decimal point
}

struct ParseCase {
    const char* text;
    double value;
};

const ParseCase kParseCases[] = {
    {"1", 1},      {"0.75", 0.75},   {"-37", -37},
    {"1.50", 1.5}, {" 2", 2},        {"3x", 3},    // the leading number counts
    {"1,5", 1},                                    // a comma ends the number
    {"abc", 0},    {"", 0},          {nullptr, 0}, // no number, or no value: 0
    {"inf", 0},    {"-infinity", 0}, {"nan", 0},   // nothing a range could hold
    {"1e3", 1000},
};

TEST(ValueText, NumbersFromValueTexts) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text ? c.text : "(absent)");
        EXPECT_DOUBLE_EQ(number_from_value_text(c.text), c.value);
    }
}

TEST(ValueText, ToggleIsActiveOnlyForExactlyOne) {
    const struct {
        const char* text;
        bool active;
    } cases[] = {{"1", true},   {"0", false}, {"1 ", false},    {" 1", false}, {"true", false},
                 {"01", false}, {"", false},  {nullptr, false}, {"1\r", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(absent)");
        EXPECT_EQ(toggle_active(c.text), c.active);
    }
    EXPECT_STREQ(toggle_value_text(true), "1");
    EXPECT_STREQ(toggle_value_text(false), "0");
}

} // namespace
