/*
 * Pins down the tables that turn GDK keyvals into key codes and key codes into names, along with
 * the undoing of Shift, the test for modifier keyvals and the names of XInput buttons. The small
 * tests check chosen samples, mostly the ends of runs and the gaps between them. The two table
 * tests rebuild the expected table from literals and compare it entry by entry, so a stray entry
 * fails as surely as a missing one. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <map>
#include <string>
#include <utility>

#include "input/key_tables.h"

namespace {

std::string name_of(int code) {
    const char* name = key_name(code);
    return name ? name : "<none>";
}

TEST(KeyNames, NamedAndUnnamedCodes) {
    struct Case {
        int code;
        const char* name;
    };
    // Letters have the codes of the lower case and the names of the upper: 97 is "A" and 122 is
    // "Z".
    const Case cases[] = {
        {8, "Backspace"},    {9, "Tab"},          {12, "Clear"},
        {13, "Enter"},       {19, "Pause"},       {27, "Escape"},
        {32, "Space"},       {33, "!"},           {34, "\""},
        {36, "$"},           {38, "&"},           {48, "0"},
        {57, "9"},           {64, "@"},           {91, "["},
        {92, "\\"},          {96, "`"},           {97, "A"},
        {122, "Z"},          {123, "{"},          {124, "|"},
        {126, "~"},          {127, "Delete"},     {256, "Numpad 0"},
        {265, "Numpad 9"},   {266, "Numpad ."},   {271, "Numpad Enter"},
        {272, "Numpad ="},   {273, "Up"},         {276, "Left"},
        {281, "PageDown"},   {282, "F1"},         {296, "F15"},
        {300, "Num Lock"},   {304, "Left Shift"}, {310, "Left Meta"},
        {311, "Left Super"}, {313, "Alt Gr"},     {322, "Undo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(name_of(c.code), c.name) << "code " << c.code;

    // Codes far outside the table must give null too, hence -1000 and 100000. 65 and 90 are the
    // capitals, which have no names because letters use 97 to 122.
    const int unnamed[] = {-1000, -23, -1, 0,   7,   10,  11,  14,  18,  20,  26,  28,    31,
                           37,    65,  90, 128, 200, 255, 297, 299, 323, 324, 325, 100000};
    for (int code : unnamed)
        EXPECT_EQ(key_name(code), nullptr) << "code " << code;
}

// The whole table, code by code, as the emulator names its keys.
TEST(KeyNames, EveryCodeFrom0To324) {
    // Holds named codes only; a code absent from the map is expected to have no name.
    std::map<int, std::string> expected = {
        {8, "Backspace"}, {9, "Tab"},     {12, "Clear"}, {13, "Enter"},
        {19, "Pause"},    {27, "Escape"}, {32, "Space"}, {127, "Delete"},
    };
    // Percent is left out between $ and &, since code 37 has no name.
    for (const char* c = "!\"#$&'()*+,-./0123456789:;<=>?@[\\]^_`{|}~"; *c; c++)
        expected[static_cast<unsigned char>(*c)] = std::string(1, *c);
    for (int i = 0; i < 26; i++)
        expected['a' + i] = std::string(1, char('A' + i));
    for (int i = 0; i <= 9; i++)
        expected[256 + i] = "Numpad " + std::to_string(i);
    // Counts from 1, so F1 lands on 282 and F15 on 296; 297 to 299 stay unnamed.
    for (int i = 1; i <= 15; i++)
        expected[281 + i] = "F" + std::to_string(i);
    // The position gives the code, from 266 for "Numpad ." to 281 for "PageDown", so an entry put
    // in the middle would shift those after it.
    const char* const from_266[] = {
        "Numpad .", "Numpad /", "Numpad *", "Numpad -", "Numpad +", "Numpad Enter",
        "Numpad =", "Up",       "Down",     "Right",    "Left",     "Insert",
        "Home",     "End",      "Page Up",  "PageDown",
    };
    for (size_t i = 0; i < std::size(from_266); i++)
        expected[266 + int(i)] = from_266[i];
    // Runs from 300 to 322. Right comes before left for Shift, Ctrl, Alt and Meta, but left before
    // right for Super (311, 312).
    const char* const from_300[] = {
        "Num Lock",    "Caps Lock", "Scroll Lock", "Right Shift", "Left Shift",   "Right Ctrl",
        "Left Ctrl",   "Right Alt", "Left Alt",    "Right Meta",  "Left Meta",    "Left Super",
        "Right Super", "Alt Gr",    "Compose",     "Help",        "Print Screen", "SysRq",
        "Break",       "Menu",      "Power",       "Euro",        "Undo",
    };
    for (size_t i = 0; i < std::size(from_300); i++)
        expected[300 + int(i)] = from_300[i];

    for (int code = 0; code < kKeyCodes; code++) {
        auto it = expected.find(code);
        EXPECT_EQ(name_of(code), it == expected.end() ? "<none>" : it->second) << "code " << code;
    }
}

TEST(KeyNames, TheTableHoldsExactlyTheListedNames) {
    // The 41 is 10 keypad digits, 15 function keys and the 16 names from 266 on.
    int named = 0;
    for (int code = 0; code < kKeyCodes; code++)
        if (key_name(code))
            named++;
    // 8 single names, 67 characters, 41 keypad/cursor/function keys, 23 locks and modifiers.
    EXPECT_EQ(named, 139);
}

TEST(KeyCodes, GdkKeyvalsToCodes) {
    struct Case {
        guint keyval;
        int code;
    };
    // Keyvals below 0x100 are characters and bypass the keysym table: 0x61 gives 97, while 0xFF61
    // gives 316. For 0x06C1 the low byte C1 is three past BE, the byte of F1, so the code is 282 +
    // 3 = 285.
    const Case cases[] = {
        {0x61, 97},      // a
        {0x41, 97},      // A: letters bind by their lower case
        {0x5A, 122},     // Z
        {0x31, 49},      // 1
        {0x21, 33},      // !
        {0x25, 37},      // percent, a code without a name
        {0xFF0D, 13},    // Return
        {0xFF8D, 271},   // keypad Enter
        {0xFFBE, 282},   // F1
        {0xFFCC, 296},   // F15
        {0xFFCD, 0},     // F16 has no code
        {0xFFB0, 256},   // keypad 0
        {0xFFB9, 265},   // keypad 9
        {0xFFE1, 304},   // left Shift
        {0xFFE3, 306},   // left Control
        {0xFFEA, 307},   // right Alt
        {0xFFFF, 127},   // Delete
        {0xFF52, 273},   // Up
        {0x06C1, 285},   // a Cyrillic letter, looked up by its low byte like F4
        {0xFE03, 0},     // ISO Level3 Shift: low byte 03 has no entry
        {0x1000041, 97}, // above 0xFFFF with a zero second byte: read as its low byte
        {0x100FFBE, 0},  // above 0xFFFF otherwise: no code
    };
    for (const Case& c : cases)
        EXPECT_EQ(gdk_to_sdl_keyval(c.keyval), c.code) << std::hex << "keyval 0x" << c.keyval;
}

// Every keyval of the 0xFF page, and the same low bytes on other pages, which share the table.
TEST(KeyCodes, TheWholeKeysymTable) {
    // Starts at zero, the result expected for a low byte without an entry.
    int expected[256] = {};
    // Pairs of low byte and code. Several bytes may share a code, so the table cannot be inverted:
    // 0x0A and 0x0D both give 13. The keypad's cursor keyvals give the digit on the same key, as
    // 0x95, keypad Home, gives 263, "Numpad 7".
    const std::pair<int, int> entries[] = {
        {0x08, 8},   {0x09, 9},   {0x0A, 13},  {0x0B, 12},  {0x0D, 13},  {0x13, 19},  {0x14, 302},
        {0x15, 317}, {0x1B, 27},  {0x20, 314}, {0x50, 278}, {0x51, 276}, {0x52, 273}, {0x53, 275},
        {0x54, 274}, {0x55, 280}, {0x56, 281}, {0x57, 279}, {0x61, 316}, {0x63, 277}, {0x64, 322},
        {0x67, 319}, {0x69, 315}, {0x6A, 318}, {0x7E, 313}, {0x7F, 300}, {0x80, 261}, {0x8D, 271},
        {0x95, 263}, {0x96, 260}, {0x97, 264}, {0x98, 262}, {0x99, 258}, {0x9A, 265}, {0x9B, 259},
        {0x9C, 257}, {0x9D, 261}, {0x9E, 256}, {0x9F, 266}, {0xAA, 268}, {0xAB, 270}, {0xAD, 269},
        {0xAE, 266}, {0xAF, 267}, {0xBD, 272}, {0xE1, 304}, {0xE2, 303}, {0xE3, 306}, {0xE4, 305},
        {0xE5, 301}, {0xE7, 310}, {0xE8, 309}, {0xE9, 308}, {0xEA, 307}, {0xEB, 311}, {0xEC, 312},
        {0xFF, 127},
    };
    for (const auto& entry : entries)
        expected[entry.first] = entry.second;
    for (int i = 0; i <= 9; i++)
        expected[0xB0 + i] = 256 + i;
    // The last step is 0xCC to 296; 0xCD, which is F16, keeps its zero.
    for (int i = 0; i <= 14; i++)
        expected[0xBE + i] = 282 + i;

    // Page 0x0000 is not in the list because its keyvals are read as characters.
    for (guint low = 0; low < 256; low++)
        for (guint page : {0xFF00u, 0x0100u, 0x0600u, 0xFE00u})
            EXPECT_EQ(gdk_to_sdl_keyval(page | low), expected[low])
                << std::hex << "keyval 0x" << (page | low);
}

// Only the lack of a name is required here, not a particular code.
TEST(KeyCodes, Latin1KeyvalsAboveAsciiHaveNoName) {
    for (guint keyval : {0x80u, 0xA0u, 0xE9u, 0xFFu})
        EXPECT_EQ(key_name(gdk_to_sdl_keyval(keyval)), nullptr) << std::hex << keyval;
}

TEST(KeyCodes, ShiftedSymbolsGiveTheirUnshiftedKeys) {
    const char shifted[] = "~!@#$%^&*()_+|<>?:\"{}";
    const char plain[] = "`1234567890-=\\,./;'[]";
    // The strings are paired by position, so unequal lengths would put later pairs out of step or
    // read past the end.
    ASSERT_EQ(sizeof shifted, sizeof plain);
    for (size_t i = 0; i + 1 < sizeof shifted; i++)
        EXPECT_EQ(unshifted_keyval(guint(shifted[i])), guint(plain[i])) << shifted[i];
    // The capital 0x41 comes back as it is: lowering letters is left to gdk_to_sdl_keyval.
    for (guint keyval : {0x31u, 0x61u, 0x41u, 0xFFBEu, 0x06C1u})
        EXPECT_EQ(unshifted_keyval(keyval), keyval);
}

TEST(KeyCodes, ModifierKeysAlone) {
    for (guint keyval = 0xFFE0; keyval <= 0xFFEB; keyval++) {
        // Shift, Control, Meta and Alt count, left and right. Caps Lock (0xFFE5), Shift Lock
        // (0xFFE6) and left Super (0xFFEB) do not, so they can be captured as keys in their own
        // right.
        const bool modifier =
            (keyval >= 0xFFE1 && keyval <= 0xFFE4) || (keyval >= 0xFFE7 && keyval <= 0xFFEA);
        EXPECT_EQ(is_modifier_keyval(keyval), modifier) << std::hex << keyval;
    }
}

TEST(XInputNames, ButtonCodes) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {0, "D-Pad Up"},
        {1, "D-Pad Down"},
        {2, "D-Pad Left"},
        {3, "D-Pad Right"},
        {4, "Button Start"},
        {5, "Button Back"},
        {6, "Stick Button Left"},
        {7, "Stick Button Right"},
        {8, "Shoulder Left"},
        {9, "Shoulder Right"},
        {10, nullptr},
        {11, nullptr},
        {12, "Button A"},
        {13, "Button B"},
        {14, "Button X"},
        {15, "Button Y"},
        {16, nullptr},
        {-1, nullptr},
        {255, nullptr},
    };
    for (const Case& c : cases) {
        // The caller owns the returned string; g_autofree releases it at the end of each round and
        // accepts null.
        g_autofree char* name = xinput_map(c.code);
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.code;
        else
            EXPECT_EQ(name, nullptr) << c.code;
    }
}

} // namespace
