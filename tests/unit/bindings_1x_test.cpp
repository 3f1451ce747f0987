// The 1.x binding grammar read and written, keys of the X server turned into SDL 2 scancodes,
// and stored 1.x bindings as the input dialog shows them.
#include <gtest/gtest.h>

#include <glib.h>

#include <fstream>
#include <string>

#include "input/bindings.h"
#include "input/bindings_1x.h"
#include "input/joystick_id.h"
#include "input/scancodes.h"
#include "key_capture_case.h"

namespace {

// A few of SDL's names, enough for the cases below; the dialog asks SDL itself.
const char* test_names(int scancode) {
    // These are SDL 2 scancodes, not character codes. An empty name stands for a key SDL cannot
    // name, and makes the dialog code fall back to "Клавиша" and the number, as the cases for 88
    // and 96 expect.
    switch (scancode) {
    case 4:
        return "A";
    case 20:
        return "Q";
    case 41:
        return "Escape";
    case 69:
        return "F12";
    case 82:
        return "Up";
    case 225:
        return "Left Shift";
    default:
        return "";
    }
}

// Reads each text into terms, reduces them to two short strings that are easy to compare, then
// writes the terms back. The last step shows that nothing was lost, even in a chain with a term
// that cannot be read.
TEST(Binding1xReader, TermsOperatorsAndKinds) {
    struct Case {
        const char* text;
        const char* kinds; // one letter a term: k, j, m or ? for unreadable
        const char* ops;   // the operators before the terms, joined by "."
        // Null when the text must come back exactly as it was given.
        const char* written;
    };
    // Writing normalises what could be read: lower-case device names and ids, single spaces,
    // modifiers in the order ctrl, alt, shift, and an all-zero id shortened to 0x0. Unreadable
    // terms come back as they stood. Several faults sit at a limit: scancode 512, button 1024,
    // scale 65536 and an id of 33 digits are the values refused.
    const Case cases[] = {
        {"keyboard 0x0 69 || keyboard 0x0 41", "kk", ".||", nullptr},
        {"keyboard 0x0 40+alt", "k", "", nullptr},
        {"keyboard 0x0 30+SHIFT+Ctrl", "k", "", "keyboard 0x0 30+ctrl+shift"},
        {"KEYBOARD   0x0\t4 &&  keyboard 0x0 5 &! keyboard 0x0 6", "kkk", ".&&.&!",
         "keyboard 0x0 4 && keyboard 0x0 5 &! keyboard 0x0 6"},
        {"joystick 0x0003045e028e01140008000b00000000 button_3", "j", "", nullptr},
        {"joystick 0x0003045E028E01140008000B00000000 abs_1-", "j", "",
         "joystick 0x0003045e028e01140008000b00000000 abs_1-"},
        {"joystick 0x0 abs_2-+", "j", "", nullptr},
        {"joystick 0x00000000000000000000000000000000 rel_0+g", "j", "", "joystick 0x0 rel_0+g"},
        {"mouse 0x0 cursor_x-+", "m", "", nullptr},
        {"mouse 0x0 button_left || mouse 0x0 button_7", "mm", ".||", nullptr},
        {"mouse 0x0 rel_y- 8192", "m", "", nullptr}, // with a scale
        // Faults: each term as well as it can be, none dropped.
        {"keyboard 0x0 512", "?", "", nullptr},
        {"keyboard 0x0 4+meta", "?", "", nullptr},
        {"keyboard 0 4", "?", "", nullptr},
        {"gamepad 0x0 button_1 || keyboard 0x0 4", "?k", ".||", nullptr},
        {"joystick 0x0003045e028e01140008000b000000000 button_3", "?", "", nullptr}, // 33 digits
        {"joystick 0x12 button_1024", "?", "", nullptr},
        {"joystick 0x12 abs_1", "?", "", nullptr},
        {"mouse 0x0 rel_y- 65536", "?", "", nullptr},
        {"mouse 0x0 rel_y- x", "?", "", nullptr},
        {"keyboard 97 || keyboard 0x0 4", "?k", ".||", nullptr},
        {"|| keyboard 0x0 4 ||", "?k?", ".||.||", nullptr},
        {"keyboard 0x0", "?", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<BindingTerm> terms = read_binding_1x(c.text);
        std::string kinds, ops;
        for (const BindingTerm& t : terms) {
            // The kind is used as an index into this string, so the enum has to keep its order:
            // unreadable, keyboard, joystick, mouse.
            kinds += "?kjm"[t.kind];
            // Two terms joined by "||" give ".||": the first operator is empty, then come the dot
            // and the second. As the first one adds nothing, the string is still empty at the
            // second term, and only the address comparison tells the two apart.
            ops += (ops.empty() && &t == &terms[0] ? "" : ".") + t.op;
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(ops, c.ops);
        EXPECT_EQ(write_binding_1x(terms), c.written ? c.written : c.text);
    }
    // Empty, blank and null values give no terms at all, not a single unreadable one.
    EXPECT_TRUE(read_binding_1x("").empty());
    EXPECT_TRUE(read_binding_1x("   ").empty());
    EXPECT_TRUE(read_binding_1x(nullptr).empty());

    // The modifiers end up as separate flags whatever their order in the text, and alt must stay
    // off because it was not given.
    const std::vector<BindingTerm> key = read_binding_1x("keyboard 0x0 30+shift+ctrl");
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(key[0].scancode, 30);
    EXPECT_TRUE(key[0].ctrl);
    EXPECT_FALSE(key[0].alt);
    EXPECT_TRUE(key[0].shift);
    const std::vector<BindingTerm> pad = read_binding_1x("joystick 0x12 button_7");
    ASSERT_EQ(pad.size(), 1u);
    // A short id is filled up with zeros on the left and stored without its "0x", so that ids
    // written at different lengths can be compared as text.
    EXPECT_EQ(pad[0].device_id, "00000000000000000000000000000012");
    EXPECT_EQ(pad[0].input, "button_7");
}

// Runs the reader and the writer over a whole default configuration. Only lines that look like
// bindings by both name and value are taken, and each must come back character for character.
TEST(Binding1xReader, EveryBindingOfThe129DefaultsReadsAndWritesBackAsItStands) {
    std::ifstream file(FIXTURE_DIR "/emulator/mednafen.cfg-1.29.0-default");
    ASSERT_TRUE(file.is_open());
    std::string line;
    int bindings = 0, terms = 0;
    while (std::getline(file, line)) {
        // Only the first space separates the name from the value; the value has spaces of its own,
        // as in "keyboard 0x0 69".
        const size_t space = line.find(' ');
        if (line.empty() || line[0] == ';' || space == std::string::npos)
            continue;
        const std::string name = line.substr(0, space), value = line.substr(space + 1);
        // Hotkeys begin with "command.", while device inputs have ".input." somewhere inside the
        // name. The value is tested as well, because a name alone does not show that the setting
        // holds a binding.
        const bool binding_name =
            name.rfind("command.", 0) == 0 || name.find(".input.") != std::string::npos;
        const bool binding_value = value.rfind("keyboard ", 0) == 0 ||
                                   value.rfind("mouse ", 0) == 0 ||
                                   value.rfind("joystick ", 0) == 0;
        if (!binding_name || !binding_value)
            continue;
        SCOPED_TRACE(line);
        bindings++;
        EXPECT_TRUE(is_binding_1x(value.c_str()));
        const std::vector<BindingTerm> read = read_binding_1x(value.c_str());
        for (const BindingTerm& t : read) {
            EXPECT_NE(t.kind, BindingTerm::kUnreadable) << t.text;
            terms++;
        }
        EXPECT_EQ(write_binding_1x(read), value);
    }
    // Without these counts the test would also pass if the filters above matched nothing. More
    // terms than bindings means that some defaults are chains, so joining is covered too.
    EXPECT_GT(bindings, 3000);
    EXPECT_GT(terms, bindings);
}

TEST(Binding1xReader, AValueWithoutHexIdIsReadThe09xWay) {
    EXPECT_FALSE(is_binding_1x("keyboard 113"));
    EXPECT_FALSE(is_binding_1x("keyboard 0 4"));
    EXPECT_FALSE(is_binding_1x("joystick 42190af389429475 0000c001"));
    // One term with a "0x" id is enough to make the whole value a 1.x one. The older term beside
    // it then counts as unreadable, which is the "?k" case of the first test.
    EXPECT_TRUE(is_binding_1x("keyboard 97 || keyboard 0x0 4"));
    EXPECT_FALSE(is_binding_1x(nullptr));
}

TEST(Binding1xWriter, KeysAndJoystickInputs) {
    EXPECT_EQ(keyboard_binding_1x(20, false, false, false), "keyboard 0x0 20");
    // The flags are passed in the order they are written: ctrl, alt, shift.
    EXPECT_EQ(keyboard_binding_1x(58, true, true, true), "keyboard 0x0 58+ctrl+alt+shift");
    EXPECT_EQ(keyboard_binding_1x(66, false, false, true), "keyboard 0x0 66+shift");
    EXPECT_EQ(keyboard_binding_1x(4, false, true, false), "keyboard 0x0 4+alt");
    EXPECT_EQ(joystick_button_input_1x(0), "button_0");
    // The second argument picks the negative direction: false writes "+", true writes "-".
    EXPECT_EQ(joystick_axis_input_1x(7, false), "abs_7+");
    EXPECT_EQ(joystick_axis_input_1x(6, true), "abs_6-");
    // The two 64-bit halves are written one after the other, 16 digits each, with their leading
    // zeros kept.
    EXPECT_EQ(new_style_id_text(0x0003046dc21e2020ull, 0x0008000b00000000ull),
              "0x0003046dc21e20200008000b00000000");
    // Only an id with both halves zero gets the short form. A single bit in the low half already
    // brings back all 32 digits.
    EXPECT_EQ(new_style_id_text(0, 0), "0x0");
    EXPECT_EQ(new_style_id_text(0, 1), "0x00000000000000000000000000000001");
}

TEST(Scancodes, KeysOfTheXServerByHardwareKeycode) {
    // Hardware keycodes as Xvfb sends them (evdev + 8), and the codes the emulator honours.
    struct Case {
        // Used only to name the key in a failure message; the lookup goes by the keycode.
        const char* key;
        unsigned keycode;
        int scancode;
    };
    // Q arrives as keycode 24, which is evdev code 16 and scancode 20. Keycodes 0 and 7 lie below
    // the offset of 8, where a plain subtraction would leave the table, and 256 and the largest
    // unsigned value lie beyond its end. They must all give 0, which stands for no key.
    const Case cases[] = {
        {"q", 24, 20},
        {"a", 38, 4},
        {"z", 52, 29},
        {"1", 10, 30},
        {"0", 19, 39},
        {"Return", 36, 40},
        {"Escape", 9, 41},
        {"BackSpace", 22, 42},
        {"Tab", 23, 43},
        {"space", 65, 44},
        {"minus", 20, 45},
        {"grave", 49, 53},
        {"backslash", 51, 49},
        {"F1", 67, 58},
        {"F11", 95, 68},
        {"F12", 96, 69},
        {"Print", 107, 70},
        {"Scroll_Lock", 78, 71},
        {"Pause", 127, 72},
        {"Insert", 118, 73},
        {"Home", 110, 74},
        {"Prior", 112, 75},
        {"Delete", 119, 76},
        {"End", 115, 77},
        {"Next", 117, 78},
        {"Right", 114, 79},
        {"Left", 113, 80},
        {"Down", 116, 81},
        {"Up", 111, 82},
        {"Num_Lock", 77, 83},
        {"KP_Divide", 106, 84},
        {"KP_Multiply", 63, 85},
        {"KP_Subtract", 82, 86},
        {"KP_Add", 86, 87},
        {"KP_Enter", 104, 88},
        {"KP_1", 87, 89},
        {"KP_0", 90, 98},
        {"KP_Decimal", 91, 99},
        {"less (102nd key)", 94, 100},
        {"Menu", 135, 101},
        {"Caps_Lock", 66, 57},
        {"Control_L", 37, 224},
        {"Shift_L", 50, 225},
        {"Alt_L", 64, 226},
        {"Super_L", 133, 227},
        {"Control_R", 105, 228},
        {"Shift_R", 62, 229},
        {"Alt_R", 108, 230},
        {"Super_R", 134, 231},
        // No scancode: nothing to bind.
        {"keycode 0", 0, 0},
        {"keycode 7", 7, 0},
        {"KEY_RESERVED", 8, 0},
        {"KEY_LINEFEED", 109, 0},
        {"beyond the table", 256, 0},
        {"huge", 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hardware_keycode_to_scancode(c.keycode), c.scancode) << c.key;
    EXPECT_EQ(evdev_to_scancode(-1), 0);
    // The modifiers are one unbroken range, from left Control at 224 to right Super at 231. The
    // two checks after the loop test the neighbours on either side.
    for (int s = 224; s <= 231; s++)
        EXPECT_TRUE(is_modifier_scancode(s)) << s;
    EXPECT_FALSE(is_modifier_scancode(223));
    EXPECT_FALSE(is_modifier_scancode(232));
    // Every code the table gives is one the emulator accepts.
    for (int e = 0; e < 300; e++)
        EXPECT_LT(evdev_to_scancode(e), kScancodeLimit) << e;
}

// A command row stores modifiers together with the key, while a pad row stores the key alone.
TEST(KeyCapture1x, ThePhysicalKeyWithModifiersOnCommandRowsOnly) {
    // The first flag is Shift and the last of the four marks a command row. Shift alone is passed
    // over on a command row, where it may be the start of a combination, but on a pad row it is a
    // key like any other: keycode 50 becomes scancode 225. A key without a scancode, such as
    // keycode 109, is swallowed and binds nothing.
    const KeyCaptureCase cases[] = {
        {"q", 24, false, false, false, false, KeyCapture::kBind, "keyboard 0x0 20", "Q"},
        {"q on a command row", 24, false, false, false, true, KeyCapture::kBind, "keyboard 0x0 20",
         "Q"},
        {"Ctrl+Alt+Shift+F12", 96, true, true, true, true, KeyCapture::kBind,
         "keyboard 0x0 69+ctrl+alt+shift", "Ctrl+Alt+Shift+F12"},
        {"Shift+a", 38, true, false, false, true, KeyCapture::kBind, "keyboard 0x0 4+shift",
         "Shift+A"},
        {"modifiers ignored on a pad row", 111, true, true, false, false, KeyCapture::kBind,
         "keyboard 0x0 82", "Up"},
        {"Shift alone on a command row", 50, true, false, false, true, KeyCapture::kPass, "", ""},
        {"Shift alone on a pad row", 50, true, false, false, false, KeyCapture::kBind,
         "keyboard 0x0 225", "Left Shift"},
        {"a key SDL has no name for", 104, false, false, false, false, KeyCapture::kBind,
         "keyboard 0x0 88", "Клавиша 88"},
        {"keycode 0", 0, false, false, false, false, KeyCapture::kSwallow, "", ""},
        {"no scancode", 109, false, false, false, true, KeyCapture::kSwallow, "", ""},
    };
    for (const KeyCaptureCase& c : cases)
        expect_capture(capture_key_1x(c.key, c.shift, c.ctrl, c.alt, c.hotkeys, test_names), c);
}

// Checks the two texts the dialog shows for a stored value, the input and the device, for chains,
// unknown devices and values in the older form.
TEST(BindingDisplay1x, EveryTermJoinedAndWhatCannotBeReadAsItStands) {
    // Only slot 1 is filled in. It carries both kinds of id, so the same pad can be found from a
    // 1.x binding and from a 0.9.x one.
    JoystickSlot slots[kJoystickSlots];
    slots[1].name = g_strdup("Gamepad F310");
    slots[1].id_hi = 0x0003046dc21e2020ull;
    // Both halves have to match. The case whose id ends in 1 differs only in this half, and gets
    // the general "Джойстик" instead of the pad's name.
    slots[1].id_lo = 0x0008000b00000000ull;
    // The id by which the last case, written the 0.9.x way, finds the pad.
    slots[1].unique_id = 0x42190AF389429475ull;
    struct Case {
        const char* value;
        // Modifiers are shown on command rows only: "69+ctrl+shift" reads "Ctrl+Shift+F12" there
        // and plain "F12" elsewhere.
        bool hotkeys;
        const char* key;
        const char* device;
    };
    // One term and 49 more joined to it, 50 in all, to show that a long chain is not cut short.
    const std::string many = [] {
        std::string text = "keyboard 0x0 4";
        for (int i = 1; i < 50; i++)
            text += " || keyboard 0x0 4";
        return text;
    }();
    // Every term adds its own text to the key column, but a device is listed once however many
    // terms use it. An unreadable term shows its raw text and adds no device, so "keyboard 0x0
    // 999" leaves that column empty. In the older form 113 is the character code of "q", not a
    // scancode.
    const Case cases[] = {
        {"keyboard 0x0 69 || keyboard 0x0 41", true, "F12, Escape", "Клавиатура"},
        {"keyboard 0x0 69+ctrl+shift", true, "Ctrl+Shift+F12", "Клавиатура"},
        {"keyboard 0x0 69+ctrl+shift", false, "F12", "Клавиатура"},
        {"keyboard 0x0 4 || keyboard 0x0 82 || keyboard 0x0 96", false, "A, Up, Клавиша 96",
         "Клавиатура"},
        {"joystick 0x0003046dc21e20200008000b00000000 abs_7+ || keyboard 0x0 20", false,
         "Axis 7 Down, Q", "Gamepad F310, Клавиатура"},
        {"joystick 0x0003046dc21e20200008000b00000000 button_3", false, "Button 03",
         "Gamepad F310"},
        {"joystick 0x0003046dc21e20200008000b00000001 button_3", false, "Button 03", "Джойстик"},
        {"joystick 0x0 abs_2-+", false, "abs_2-+", "Джойстик"},
        {"mouse 0x0 cursor_x-+", false, "cursor_x-+", "Мышь"},
        {"gamepad 0x0 button_1 || keyboard 0x0 20", false, "gamepad 0x0 button_1, Q", "Клавиатура"},
        {"keyboard 0x0 999", false, "keyboard 0x0 999", ""},
        {"keyboard 97 || keyboard 0x0 4", false, "keyboard 97, A", "Клавиатура"},
        {"", false, "", ""},
        // No "0x": the emulator reads it the 0.9.x way, and so does the dialog.
        {"keyboard 113", false, "Q", "Клавиатура"},
        {"joystick 42190af389429475 0000c001", false, "Axis 1 Up", "Gamepad F310"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const BindingDisplay d = display_binding_1x(c.value, c.hotkeys, slots, test_names);
        // Expected for every case, the empty value and the unreadable ones included.
        EXPECT_TRUE(d.change);
        EXPECT_EQ(d.key, c.key);
        EXPECT_EQ(d.device, c.device);
    }
    const BindingDisplay long_chain = display_binding_1x(many.c_str(), false, slots, test_names);
    // Each "A" with its ", " takes 3 characters and the last has no separator: 50 * 3 - 2 = 148.
    EXPECT_EQ(long_chain.key.size(), 50 * 3 - 2u);
    EXPECT_EQ(long_chain.device, "Клавиатура");
    // The name was allocated with g_strdup above, so it is released here with the matching GLib
    // call.
    g_free(slots[1].name);
}

} // namespace
