/*
 * Checks how input turns into stored binding text and how that text is read back for display. The
 * encoding tests feed key values, button and axis numbers and joydev events to the capture
 * functions and compare the resulting codes, labels and strings. The decoding tests split such
 * strings, name their keys and joystick codes, and finally run whole values through
 * display_binding against a small set of joystick slots. Apart from a few direct checks, the tests
 * are tables walked by a loop, so a new case is usually a new row.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <string>

#include "input/bindings.h"
#include "input/joystick_id.h"
#include "key_capture_case.h"

namespace {

std::string take(char* text) {
    std::string result = text ? text : "<none>";
    g_free(text);
    return result;
}

TEST(InputOptionNames, CommandKeysAndControllerPorts) {
    struct Case {
        bool hotkeys;
        const char* system_id;
        const char* port;
        const char* tail;
        const char* name;
    };
    // With hotkeys set, system and port play no part, so they may be null. Otherwise the port
    // brings its own trailing dot. "-pcefast" and "-snesfaust" gain an underscore while "-pce" and
    // "-snes" stay as they are, so the rename has to match the whole id, not a prefix.
    const Case cases[] = {
        {true, "-nes", "port3.", "save_state", "-command.save_state"},
        {true, nullptr, nullptr, "exit", "-command.exit"},
        {false, "-nes", "port2.", "gamepad.a", "-nes.input.port2.gamepad.a"},
        {false, "-md", "port5.", "gamepad6.mode", "-md.input.port5.gamepad6.mode"},
        {false, "-lynx", "builtin.", "gamepad.option_1", "-lynx.input.builtin.gamepad.option_1"},
        {false, "-pcefast", "port3.", "gamepad.rapid_ii", "-pce_fast.input.port3.gamepad.rapid_ii"},
        {false, "-snesfaust", "port2.", "gamepad.x", "-snes_faust.input.port2.gamepad.x"},
        {false, "-snes", "port1.", "gamepad.x", "-snes.input.port1.gamepad.x"},
        {false, "-pce", "port1.", "gamepad.i", "-pce.input.port1.gamepad.i"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(take(input_option_name(c.hotkeys, c.system_id, c.port, c.tail)), c.name);
}

// Both numbers are padded with zeros to a fixed width: 0xC becomes 0000000c. The all-ones row uses
// the full width of each field, so a truncated or sign-extended value would show.
TEST(JoystickBindingText, SixteenAndEightLowerCaseDigits) {
    EXPECT_EQ(take(joystick_binding(0x01010000ull, 0xC)), "joystick 0000000001010000 0000000c");
    EXPECT_EQ(take(joystick_binding(0x42190AF389429475ull, 0xC001)),
              "joystick 42190af389429475 0000c001");
    EXPECT_EQ(take(joystick_binding(0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu)),
              "joystick ffffffffffffffff ffffffff");
}

TEST(KeyCapture, KeysTurnIntoBindingsAndLabels) {
    constexpr guint kShiftL = 0xFFE1, kCtrlL = 0xFFE3, kAltL = 0xFFE9;
    // The last bool of the inputs is the hotkeys flag. For a command, modifiers go into the
    // binding and Shift is undone: 0x21 ("!") with Shift is stored as 49, the "1" key, plus
    // "+shift". For a controller, modifiers are dropped and 0x21 stays 33. A modifier pressed
    // alone passes through for a command, since it may start a combination, but left Shift is
    // bindable as 304 on a controller.
    const KeyCaptureCase cases[] = {
        {"Ctrl+A", 0x61, false, true, false, true, KeyCapture::kBind, "keyboard 97+ctrl", "Ctrl+A"},
        {"Ctrl alone", kCtrlL, false, true, false, true, KeyCapture::kPass, "", ""},
        {"Shift alone", kShiftL, true, false, false, true, KeyCapture::kPass, "", ""},
        {"Alt alone", kAltL, false, false, true, true, KeyCapture::kPass, "", ""},
        {"Shift+1", 0x21, true, false, false, true, KeyCapture::kBind, "keyboard 49+shift",
         "Shift+1"},
        {"Ctrl+Alt+Shift+F1", 0xFFBE, true, true, true, true, KeyCapture::kBind,
         "keyboard 282+ctrl+alt+shift", "Ctrl+Alt+Shift+F1"},
        {"Alt+Shift+A", 0x41, true, false, true, true, KeyCapture::kBind, "keyboard 97+alt+shift",
         "Alt+Shift+A"},
        {"Shift+5 command", 0x25, true, false, false, true, KeyCapture::kBind, "keyboard 53+shift",
         "Shift+5"},
        {"controller Shift+1", 0x21, true, false, false, false, KeyCapture::kBind, "keyboard 33",
         "!"},
        {"controller left Shift", kShiftL, true, false, false, false, KeyCapture::kBind,
         "keyboard 304", "Left Shift"},
        {"controller Ctrl+A", 0x61, false, true, false, false, KeyCapture::kBind, "keyboard 97",
         "A"},
        {"controller Shift+A", 0x41, true, false, false, false, KeyCapture::kBind, "keyboard 97",
         "A"},
        {"keypad Enter", 0xFF8D, false, false, false, false, KeyCapture::kBind, "keyboard 271",
         "Numpad Enter"},
        {"controller percent", 0x25, true, false, false, false, KeyCapture::kSwallow, "", ""},
        {"Cyrillic letter", 0x06C1, false, false, false, false, KeyCapture::kBind, "keyboard 285",
         "F4"},
        {"e acute", 0x00E9, false, false, false, false, KeyCapture::kSwallow, "", ""},
        {"e acute command", 0x00E9, false, true, false, true, KeyCapture::kSwallow, "", ""},
        {"huge keyval", 0x1008FF11, false, false, false, false, KeyCapture::kSwallow, "", ""},
    };
    for (const KeyCaptureCase& c : cases)
        expect_capture(capture_key(c.key, c.shift, c.ctrl, c.alt, c.hotkeys), c);
}

// The input is computed while the table is being built. Code and label count only when produced is
// true; rows that expect nothing fill them with 0 and "".
struct JoyCase {
    const char* what;
    JoystickInput input;
    bool produced;
    uint32_t code;
    const char* label;
};

void check_inputs(const JoyCase* cases, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const JoyCase& c = cases[i];
        EXPECT_EQ(c.input.produced, c.produced) << c.what;
        // Without a produced input there is no code or label to hold to, so those fields are left
        // unchecked.
        if (c.produced) {
            EXPECT_EQ(c.input.code, c.code) << c.what;
            EXPECT_EQ(c.input.label, c.label) << c.what;
        }
    }
}

TEST(JoystickCapture, Buttons) {
    // A plain button keeps its number as the code, and its label is decimal with at least two
    // digits. With the XInput flag the face buttons move up by two, 10 to 0xC and 13 to 0xF, while
    // 0 and 9 keep their numbers. Guide and numbers beyond the known buttons produce nothing.
    const JoyCase cases[] = {
        {"button 3", joystick_button_input(3, false), true, 3, "Button 03"},
        {"button 0", joystick_button_input(0, false), true, 0, "Button 00"},
        {"button 12", joystick_button_input(12, false), true, 12, "Button 12"},
        {"button 120", joystick_button_input(120, false), true, 120, "Button 120"},
        {"XInput A", joystick_button_input(10, true), true, 0xC, "Button A"},
        {"XInput Y", joystick_button_input(13, true), true, 0xF, "Button Y"},
        {"XInput shoulder", joystick_button_input(9, true), true, 9, "Shoulder Right"},
        {"XInput D-pad up", joystick_button_input(0, true), true, 0, "D-Pad Up"},
        {"XInput Guide", joystick_button_input(14, true), false, 0, ""},
        {"XInput button 20", joystick_button_input(20, true), false, 0, ""},
    };
    check_inputs(cases, std::size(cases));
}

TEST(JoystickCapture, AxesBeyondHalfDeflection) {
    // The limit is exclusive on both sides: 16384 does not count, 16385 does. -32768 has its own
    // check because its magnitude does not fit a signed 16-bit value.
    EXPECT_FALSE(axis_value_counts(16384));
    EXPECT_FALSE(axis_value_counts(-16384));
    EXPECT_FALSE(axis_value_counts(0));
    EXPECT_TRUE(axis_value_counts(16385));
    EXPECT_TRUE(axis_value_counts(-16385));
    EXPECT_TRUE(axis_value_counts(32767));
    EXPECT_TRUE(axis_value_counts(-32768));

    // A code is 0x8000 plus the axis number, plus 0x4000 for the negative direction: axis 10 at
    // -30000 gives 0x8000 + 0x4000 + 10 = 0xC00A. Even axes are labelled Left and Right, odd ones
    // Up and Down. With the XInput flag the direction bit is inverted on odd axes, so axis 1 at
    // 20000 gives 0xC001, yet the label still follows the movement and says Down.
    const JoyCase cases[] = {
        {"axis 1 down", joystick_axis_input(1, 20000, false), true, 0x8001, "Axis 1 Down"},
        {"axis 1 up", joystick_axis_input(1, -20000, false), true, 0xC001, "Axis 1 Up"},
        {"axis 0 right", joystick_axis_input(0, 16385, false), true, 0x8000, "Axis 0 Right"},
        {"axis 0 left", joystick_axis_input(0, -16385, false), true, 0xC000, "Axis 0 Left"},
        {"axis 10 left", joystick_axis_input(10, -30000, false), true, 0xC00A, "Axis 10 Left"},
        {"axis 4 plain", joystick_axis_input(4, 20000, false), true, 0x8004, "Axis 4 Right"},
        {"XInput axis 1 down", joystick_axis_input(1, 20000, true), true, 0xC001, "Axis 1 Down"},
        {"XInput axis 1 up", joystick_axis_input(1, -20000, true), true, 0x8001, "Axis 1 Up"},
        {"XInput axis 3 up", joystick_axis_input(3, -20000, true), true, 0x8003, "Axis 3 Up"},
        {"XInput axis 0 left", joystick_axis_input(0, -20000, true), true, 0xC000, "Axis 0 Left"},
        {"XInput axis 2 right", joystick_axis_input(2, 20000, true), true, 0x8002, "Axis 2 Right"},
        {"XInput right trigger", joystick_axis_input(5, 30000, true), true, 0xC005,
         "Trigger Right"},
        {"XInput left trigger", joystick_axis_input(4, 30000, true), true, 0x8004, "Trigger Left"},
    };
    check_inputs(cases, std::size(cases));
}

// Only a fresh press or a deflection beyond half may produce input; a release (value 0) may not.
// The joydev driver also reports the current state with the init flag when a device is opened, and
// accepting those events would bind something before the user touched the pad.
TEST(JoystickCapture, JoydevEvents) {
    // A hat is a pair of axes at its own position in joydev: axes 6 and 7 on a 6-axis pad.
    const JoyCase cases[] = {
        {"button 3 pressed", joydev_event_input(kJoydevButton, 3, 1, false), true, 0x3,
         "Button 03"},
        {"axis 1 up", joydev_event_input(kJoydevAxis, 1, -20000, false), true, 0xC001, "Axis 1 Up"},
        {"axis 0 right", joydev_event_input(kJoydevAxis, 0, 32767, false), true, 0x8000,
         "Axis 0 Right"},
        {"hat left", joydev_event_input(kJoydevAxis, 6, -32767, false), true, 0xC006,
         "Axis 6 Left"},
        {"hat down", joydev_event_input(kJoydevAxis, 7, 32767, false), true, 0x8007, "Axis 7 Down"},
        {"button released", joydev_event_input(kJoydevButton, 3, 0, false), false, 0, ""},
        {"half deflection", joydev_event_input(kJoydevAxis, 1, 16384, false), false, 0, ""},
        {"initial state", joydev_event_input(kJoydevButton | kJoydevInit, 2, 1, false), false, 0,
         ""},
        {"initial axis", joydev_event_input(kJoydevAxis | kJoydevInit, 0, -32767, false), false, 0,
         ""},
        {"unknown type", joydev_event_input(0x04, 0, 1, false), false, 0, ""},
    };
    check_inputs(cases, std::size(cases));
    // The same event also carries its 1.x spelling: a decimal number and, for an axis, a sign
    // taken from the value, so -32767 on axis 6 ends in "-".
    EXPECT_EQ(joydev_event_input(kJoydevButton, 12, 1, false).input_1x, "button_12");
    EXPECT_EQ(joydev_event_input(kJoydevAxis, 6, -32767, false).input_1x, "abs_6-");
    EXPECT_EQ(joydev_event_input(kJoydevAxis, 7, 32767, false).input_1x, "abs_7+");
}

TEST(JoystickCapture, BindingsInTheGrammarOfTheSeries) {
    // The slot holds both kinds of id with unrelated values, so using the wrong one for a series
    // shows at once. The 1.x form joins id_hi and id_lo into 32 digits after "0x" and appends the
    // input_1x name; the 0.9 form uses unique_id and the numeric code.
    JoystickSlot slot;
    slot.unique_id = 0x42190AF389429475ull;
    slot.id_hi = 0x0003046dc21e2020ull;
    slot.id_lo = 0x0008000b00000001ull;
    const JoystickInput button = joydev_event_input(kJoydevButton, 3, 1, false);
    const JoystickInput axis = joydev_event_input(kJoydevAxis, 1, -30000, false);
    EXPECT_EQ(joystick_capture_binding(EmulatorSeries::v1x, slot, button),
              "joystick 0x0003046dc21e20200008000b00000001 button_3");
    EXPECT_EQ(joystick_capture_binding(EmulatorSeries::v1x, slot, axis),
              "joystick 0x0003046dc21e20200008000b00000001 abs_1-");
    EXPECT_EQ(joystick_capture_binding(EmulatorSeries::v09x, slot, axis),
              "joystick 42190af389429475 0000c001");
    // With no series known, the 0.9 form is expected.
    EXPECT_EQ(joystick_capture_binding(EmulatorSeries::none, slot, button),
              "joystick 42190af389429475 00000003");
}

TEST(BindingDecoders, FieldsOfABinding) {
    // Fields are counted from 0 and separated by single blanks. An index outside the fields, a
    // negative one included, gives null, and so does an empty or null binding even for field 0.
    const char binding[] = "joystick 0000000001010000 0000000c";
    EXPECT_EQ(take(hash2joy(binding, 0)), "joystick");
    EXPECT_EQ(take(hash2joy(binding, 1)), "0000000001010000");
    EXPECT_EQ(take(hash2joy(binding, 2)), "0000000c");
    EXPECT_EQ(take(hash2joy(binding, 3)), "<none>");
    EXPECT_EQ(take(hash2joy(binding, -1)), "<none>");
    EXPECT_EQ(take(hash2joy("", 0)), "<none>");
    EXPECT_EQ(take(hash2joy(nullptr, 0)), "<none>");
    EXPECT_EQ(take(hash2joy("a  b", 1)), ""); // a double blank makes an empty field
    EXPECT_EQ(take(hash2joy("a  b", 2)), "b");
}

TEST(BindingDecoders, KeyNamesOfKeyboardBindings) {
    struct Case {
        const char* binding;
        const char* name;
    };
    // The number is read from the start of the second field and whatever follows is ignored, so
    // "97+ctrl" is A and "8.9" counts as 8. A number without a key name gives null. Values such as
    // 1e300, nan and inf must end there too, because converting them to int as floating-point
    // numbers would be undefined.
    const Case cases[] = {
        {"keyboard 97", "A"},
        {"keyboard 97+ctrl", "A"},
        {"keyboard 282+ctrl+alt+shift", "F1"},
        {"keyboard 271~1", "Numpad Enter"},
        {"keyboard 13 extra words", "Enter"},
        {"keyboard 8.9", "Backspace"},
        {"keyboard 0", "<none>"},
        {"keyboard 37", "<none>"},
        {"keyboard 324", "<none>"},
        {"keyboard 325", "<none>"},
        {"keyboard -5", "<none>"},
        {"keyboard 1e300", "<none>"},
        {"keyboard nan", "<none>"},
        {"keyboard inf", "<none>"},
        {"keyboard 99999999999999999999", "<none>"},
        {"keyboard abc", "<none>"},
        {"keyboard", "<none>"},
        {"keyboard ", "<none>"},
        {"", "<none>"},
        {nullptr, "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(take(sdl2gdk(c.binding)), c.name) << (c.binding ? c.binding : "(null)");
}

TEST(BindingDecoders, ModifierPrefixes) {
    struct Case {
        const char* binding;
        const char* name;
        const char* shown;
    };
    // Prefixes come out in the order the binding lists them, not in a fixed one: "+shift+ctrl"
    // gives "Shift+Ctrl+". Unknown and empty parts are skipped.
    const Case cases[] = {
        {"keyboard 97+ctrl+alt+shift", "A", "Ctrl+Alt+Shift+A"},
        {"keyboard 282+ctrl+shift", "F1", "Ctrl+Shift+F1"},
        {"keyboard 97", "A", "A"},
        {"keyboard 97+alt", "A", "Alt+A"},
        {"keyboard 97+shift+ctrl", "A", "Shift+Ctrl+A"},
        {"keyboard 97+xyz+ctrl", "A", "Ctrl+A"},
        {"keyboard 97++ctrl", "A", "Ctrl+A"},
        // At most four parts: the fifth stays inside the fourth, which still begins with 's'.
        {"keyboard 97+ctrl+alt+shift+ctrl", "A", "Ctrl+Alt+Shift+A"},
        {"", "A", "<none>"},
    };
    // The name is passed as a fresh copy that the test does not free, so ownership goes to
    // modkeys.
    for (const Case& c : cases)
        EXPECT_EQ(take(modkeys(c.binding, g_strdup(c.name))), c.shown) << c.binding;
    // A missing name stays missing whatever the modifiers are; sdl2gdk returns null in just this
    // way for a key it cannot name.
    EXPECT_EQ(take(modkeys("keyboard 97+ctrl", nullptr)), "<none>");
}

TEST(BindingDecoders, JoystickCodeTexts) {
    struct Case {
        uint64_t code;
        bool xinput;
        const char* text;
    };
    // Plain buttons show the low byte in decimal, so 0x7FFF reads 255. Axes show the low twelve
    // bits in hexadecimal, unlike the decimal labels made at capture: 0x800A is "Axis a". Codes
    // from 0xC000 up count as negative, so 0xBFFF is still positive and, being odd, reads "Axis
    // fff Down". With XInput, either direction of axis 5 is the right trigger, and a code without
    // a button has no text.
    const Case cases[] = {
        {0x8000, false, "Axis 0 Right"},
        {0xC001, false, "Axis 1 Up"},
        {0x8001, false, "Axis 1 Down"},
        {0xC000, false, "Axis 0 Left"},
        {0x800A, false, "Axis a Right"},
        {0xC00B, false, "Axis b Up"},
        {0x0003, false, "Button 03"},
        {0x0012, false, "Button 18"},
        {0x7FFF, false, "Button 255"},
        {0x000C, true, "Button A"},
        {0x000A, true, "<none>"},
        {0x0010, true, "<none>"},
        {0x8005, true, "Trigger Right"},
        {0xC005, true, "Trigger Right"},
        {0x8004, true, "Trigger Left"},
        {0xC001, true, "Axis 1 Up"}, // the stored flag, not the stick, decides here
        {0x8004, false, "Axis 4 Right"},
        {0xBFFF, false, "Axis fff Down"},
        {0x100000000ull, false, "Axis 0 Left"}, // any high bits read as the negative direction
        {0xFFFFFFFFFFFFFFFFull, false, "Axis fff Up"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(take(joystick_code_text(c.code, c.xinput)), c.text)
            << std::hex << c.code << (c.xinput ? " XInput" : "");
}

// One plain and one XInput joystick; the other slots keep their defaults. The struct owns the slot
// names, so it must not be copied: both copies would free the same strings.
struct DisplaySlots {
    JoystickSlot slot[kJoystickSlots];
    DisplaySlots() {
        slot[0].unique_id = 0x42190AF389429475ull;
        slot[0].name = g_strdup("Plain Pad");
        slot[1].unique_id = 0x01010000ull;
        slot[1].name = g_strdup("XInput Pad");
        slot[1].is_xinput = 1;
    }
    ~DisplaySlots() {
        // Walks the whole array, so a name that a test adds to another slot is released too. The
        // names must therefore come from GLib's allocator.
        for (JoystickSlot& s : slot)
            g_free(s.name);
    }
};

TEST(BindingDisplay, StoredValuesAsTheDialogShowsThem) {
    DisplaySlots slots;
    struct Case {
        const char* value;
        bool hotkeys;
        // False means that the dialog keeps what it shows; true with empty texts means that it is
        // cleared.
        bool change;
        const char* key;
        const char* device;
    };
    // Modifiers show only for hotkeys. A key without a name, an unknown device word or an empty
    // value clears the fields, while a joystick that matches no slot leaves them alone. The device
    // word is case-sensitive. A code too long for 64 bits reads as all ones, hence the same "Axis
    // fff Up" as sixteen f digits.
    const Case cases[] = {
        {"keyboard 97", false, true, "A", "Клавиатура"},
        {"keyboard 97+ctrl", false, true, "A", "Клавиатура"},
        {"keyboard 282+ctrl+shift", true, true, "Ctrl+Shift+F1", "Клавиатура"},
        {"keyboard 282+ctrl+alt+shift", true, true, "Ctrl+Alt+Shift+F1", "Клавиатура"},
        {"keyboard 37", false, true, "", ""},
        {"keyboard 400", true, true, "", ""},
        {"kb", false, true, "", ""},
        {"joystick 42190af389429475 0000c001", false, true, "Axis 1 Up", "Plain Pad"},
        {"joystick 42190af389429475 00000003", false, true, "Button 03", "Plain Pad"},
        {"joystick 0000000001010000 0000000c", false, true, "Button A", "XInput Pad"},
        {"joystick 0000000001010000 00000010", false, false, "", ""}, // no name: unchanged
        {"joystick 0000000001010000 0000c005", false, true, "Trigger Right", "XInput Pad"},
        {"joystick 1111111111111111 00000003", false, false, "", ""}, // not connected
        // Missing fields read as 0: code 0 is button 0, id 0 matches no slot here.
        {"joystick 42190af389429475", false, true, "Button 00", "Plain Pad"},
        {"joystick", false, false, "", ""},
        {"joystick zz 00000003", false, false, "", ""},
        {"joystick 42190af389429475 ffffffffffffffff", false, true, "Axis fff Up", "Plain Pad"},
        {"joystick 42190af389429475 1ffffffffffffffffffff", false, true, "Axis fff Up",
         "Plain Pad"},
        {"", false, true, "", ""},
        {nullptr, false, true, "", ""},
        {"mouse 0 1", false, true, "", ""},
        {"Keyboard 97", false, true, "", ""},
    };
    for (const Case& c : cases) {
        const BindingDisplay shown = display_binding(c.value, c.hotkeys, slots.slot);
        const char* what = c.value ? c.value : "(null)";
        EXPECT_EQ(shown.change, c.change) << what;
        if (c.change) {
            EXPECT_EQ(shown.key, c.key) << what;
            EXPECT_EQ(shown.device, c.device) << what;
        }
    }
}

TEST(BindingDisplay, EmptySlotsNeverShowAndTheLastMatchingSlotWins) {
    DisplaySlots slots;
    // Id 1 is what empty slots hold; they have no name, so nothing shows.
    EXPECT_FALSE(display_binding("joystick 0000000000000001 00000003", false, slots.slot).change);

    // Slot 4 now shares its id with slot 0 but is XInput. Code 0xC would read "Button 12" from
    // slot 0; slot 4 comes later and replaces it with "Button A". The destructor of DisplaySlots
    // frees the added name.
    slots.slot[4].unique_id = slots.slot[0].unique_id;
    slots.slot[4].name = g_strdup("Second Pad");
    slots.slot[4].is_xinput = 1;
    const BindingDisplay shown =
        display_binding("joystick 42190af389429475 0000000c", false, slots.slot);
    EXPECT_TRUE(shown.change);
    EXPECT_EQ(shown.key, "Button A");
    EXPECT_EQ(shown.device, "Second Pad");

    // An XInput slot without a text for the code leaves the earlier slot's text in place.
    const BindingDisplay guide =
        display_binding("joystick 42190af389429475 00000010", false, slots.slot);
    // Code 0x10 is 16: slot 0 names it, slot 4 has no text for it, so key and device both stay
    // those of slot 0.
    EXPECT_TRUE(guide.change);
    EXPECT_EQ(guide.key, "Button 16");
    EXPECT_EQ(guide.device, "Plain Pad");
}

} // namespace
