/*
 * Translates GDK keyvals into the codes that key bindings use and gives those codes their display
 * names. What gdk_to_sdl_keyval returns can go straight to key_name, even when it is negative or
 * has no name, as key_name then gives nullptr. Both read lookup tables that are built from the
 * short constant lists on first use and stay unchanged for the rest of the run. unshifted_keyval
 * works on keyvals, not codes, so it has to come before the translation. The XInput button names
 * are a separate table, handed out as copies.
 */
#include "input/key_tables.h"

#include <array>

namespace {

struct NamedCode {
    int code;
    const char* name;
};

// Codes whose names are not simply the character of the code.
constexpr NamedCode kNamedKeys[] = {
    {8, "Backspace"},     {9, "Tab"},           {12, "Clear"},
    {13, "Enter"},        {19, "Pause"},        {27, "Escape"},
    {32, "Space"},        {127, "Delete"},      {256, "Numpad 0"},
    {257, "Numpad 1"},    {258, "Numpad 2"},    {259, "Numpad 3"},
    {260, "Numpad 4"},    {261, "Numpad 5"},    {262, "Numpad 6"},
    {263, "Numpad 7"},    {264, "Numpad 8"},    {265, "Numpad 9"},
    {266, "Numpad ."},    {267, "Numpad /"},    {268, "Numpad *"},
    {269, "Numpad -"},    {270, "Numpad +"},    {271, "Numpad Enter"},
    {272, "Numpad ="},    {273, "Up"},          {274, "Down"},
    {275, "Right"},       {276, "Left"},        {277, "Insert"},
    {278, "Home"},        {279, "End"},         {280, "Page Up"},
    {281, "PageDown"},    {282, "F1"},          {283, "F2"},
    {284, "F3"},          {285, "F4"},          {286, "F5"},
    {287, "F6"},          {288, "F7"},          {289, "F8"},
    {290, "F9"},          {291, "F10"},         {292, "F11"},
    {293, "F12"},         {294, "F13"},         {295, "F14"},
    {296, "F15"},         {300, "Num Lock"},    {301, "Caps Lock"},
    {302, "Scroll Lock"}, {303, "Right Shift"}, {304, "Left Shift"},
    {305, "Right Ctrl"},  {306, "Left Ctrl"},   {307, "Right Alt"},
    {308, "Left Alt"},    {309, "Right Meta"},  {310, "Left Meta"},
    {311, "Left Super"},  {312, "Right Super"}, {313, "Alt Gr"},
    {314, "Compose"},     {315, "Help"},        {316, "Print Screen"},
    {317, "SysRq"},       {318, "Break"},       {319, "Menu"},
    {320, "Power"},       {321, "Euro"},        {322, "Undo"},
};

// Printable codes named by their own character; letters are named in upper case.
bool is_character_code(int code) {
    // The gaps are 37 and the upper-case letters 65 to 90, which therefore have no name.
    // gdk_to_sdl_keyval folds ASCII letters to lower case, so a letter key arrives as 97 to 122.
    return (code >= 33 && code <= 36) || (code >= 38 && code <= 64) || (code >= 91 && code <= 126);
}

// `names` points into `characters` of the same object, so a copied table would still refer to the
// original's strings. key_names keeps the one instance and hands out a reference.
struct KeyNameTable {
    std::array<const char*, kKeyCodes> names{};
    char characters[128][2] = {};

    KeyNameTable() {
        for (int code = 0; code < 128; code++) {
            if (!is_character_code(code))
                continue;
            // Code 97 ('a') gets the name "A". The second byte stays 0 from the initializer and
            // ends the string.
            characters[code][0] =
                (code >= 'a' && code <= 'z') ? char(code - 'a' + 'A') : char(code);
            names[code] = characters[code];
        }
        // No code here is also a character code, so neither loop overwrites the other's names. The
        // index is unchecked: a new entry must stay below kKeyCodes.
        for (const NamedCode& key : kNamedKeys)
            names[key.code] = key.name;
    }
};

const KeyNameTable& key_names() {
    static const KeyNameTable table;
    return table;
}

struct KeysymEntry {
    guint keyval;
    int code;
};

// Several keyvals may share a code: 0xFF0A and 0xFF0D both give 13, Enter. The keypad's navigation
// keyvals give the code of the digit on the same key, so 0xFF95 and the digit 0xFFB7 both become
// 263, "Numpad 7".
constexpr KeysymEntry kKeysyms[] = {
    {0xFF08, 8},   {0xFF09, 9},   {0xFF0A, 13},  {0xFF0B, 12},  {0xFF0D, 13},  {0xFF13, 19},
    {0xFF14, 302}, {0xFF15, 317}, {0xFF1B, 27},  {0xFF20, 314}, {0xFF50, 278}, {0xFF51, 276},
    {0xFF52, 273}, {0xFF53, 275}, {0xFF54, 274}, {0xFF55, 280}, {0xFF56, 281}, {0xFF57, 279},
    {0xFF61, 316}, {0xFF63, 277}, {0xFF64, 322}, {0xFF67, 319}, {0xFF69, 315}, {0xFF6A, 318},
    {0xFF7E, 313}, {0xFF7F, 300}, {0xFF80, 261}, {0xFF8D, 271}, {0xFF95, 263}, {0xFF96, 260},
    {0xFF97, 264}, {0xFF98, 262}, {0xFF99, 258}, {0xFF9A, 265}, {0xFF9B, 259}, {0xFF9C, 257},
    {0xFF9D, 261}, {0xFF9E, 256}, {0xFF9F, 266}, {0xFFAA, 268}, {0xFFAB, 270}, {0xFFAD, 269},
    {0xFFAE, 266}, {0xFFAF, 267}, {0xFFBD, 272}, {0xFFE1, 304}, {0xFFE2, 303}, {0xFFE3, 306},
    {0xFFE4, 305}, {0xFFE5, 301}, {0xFFE7, 310}, {0xFFE8, 309}, {0xFFE9, 308}, {0xFFEA, 307},
    {0xFFEB, 311}, {0xFFEC, 312}, {0xFFFF, 127},
};

// Indexed by the low byte of a keyval; 0 is a code without a name.
struct KeysymTable {
    std::array<int, 256> codes{};

    // Only the low byte of a keyval picks the slot, so two entries that end in the same byte would
    // overwrite each other. The two runs filled by the loops, 0xB0 to 0xB9 and 0xBE to 0xCC, are
    // kept out of kKeysyms for that reason.
    KeysymTable() {
        for (const KeysymEntry& entry : kKeysyms)
            codes[entry.keyval & 0xFF] = entry.code;
        for (int i = 0; i <= 9; i++)
            codes[0xB0 + i] = 256 + i; // keypad digits
        for (int i = 0; i <= 14; i++)
            codes[0xBE + i] = 282 + i; // F1 to F15
    }
};

const KeysymTable& keysyms() {
    static const KeysymTable table;
    return table;
}

struct Unshift {
    guint shifted;
    guint plain;
};

// Pairs of ASCII codes for a US layout: 0x21 ('!') becomes 0x31 ('1'). Letters are not listed, as
// gdk_to_sdl_keyval lowers their case itself.
constexpr Unshift kShiftedSymbols[] = {
    {0x7E, 0x60}, {0x21, 0x31}, {0x40, 0x32}, {0x23, 0x33}, {0x24, 0x34}, {0x25, 0x35},
    {0x5E, 0x36}, {0x26, 0x37}, {0x2A, 0x38}, {0x28, 0x39}, {0x29, 0x30}, {0x5F, 0x2D},
    {0x2B, 0x3D}, {0x7C, 0x5C}, {0x3C, 0x2C}, {0x3E, 0x2E}, {0x3F, 0x2F}, {0x3A, 0x3B},
    {0x22, 0x27}, {0x7B, 0x5B}, {0x7D, 0x5D},
};

const char* const kXInputButtons[16] = {
    "D-Pad Up",
    "D-Pad Down",
    "D-Pad Left",
    "D-Pad Right",
    "Button Start",
    "Button Back",
    "Stick Button Left",
    "Stick Button Right",
    "Shoulder Left",
    "Shoulder Right",
    nullptr,
    nullptr,
    "Button A",
    "Button B",
    "Button X",
    "Button Y",
};

} // namespace

const char* key_name(int code) {
    // Also catches the negative codes that gdk_to_sdl_keyval can return, before they index the
    // table.
    if (code < 0 || code >= kKeyCodes)
        return nullptr;
    // The string belongs to the static table: it stays valid for the whole run and must not be
    // freed.
    return key_names().names[code];
}

int gdk_to_sdl_keyval(guint keyval) {
    if ((keyval & 0xFF00) == 0) {
        // Latin-1 keyvals: the lower-case ASCII form; bytes above 0x7F come out negative.
        return g_ascii_tolower(static_cast<gchar>(keyval & 0xFF));
    }
    // Without this test a larger keyval would be looked up by its low byte: 0x0100041B would come
    // out as 27, Escape.
    if (keyval > 0xFFFF)
        return 0;
    return keysyms().codes[keyval & 0xFF];
}

guint unshifted_keyval(guint keyval) {
    for (const Unshift& entry : kShiftedSymbols)
        if (entry.shifted == keyval)
            return entry.plain;
    return keyval;
}

bool is_modifier_keyval(guint keyval) {
    // The gap leaves out 0xFFE5, Caps Lock, and 0xFFE6, Shift Lock, which toggle instead of being
    // held.
    return (keyval >= 0xFFE1 && keyval <= 0xFFE4) || (keyval >= 0xFFE7 && keyval <= 0xFFEA);
}

char* xinput_map(int code) {
    if (code < 0 || code >= 16 || !kXInputButtons[code])
        return nullptr;
    // The caller owns the copy and releases it with g_free.
    return g_strdup(kXInputButtons[code]);
}
