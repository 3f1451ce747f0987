/*
 * Turns key presses and joystick events into the binding texts stored in options, and turns stored
 * texts back into the key and device names a row shows. Two grammars run side by side, the 0.9.x
 * one and the 1.x one. A joydev event is filtered, becomes a JoystickInput that carries its code
 * in both grammars, and is then written with the slot's ids in the grammar of the chosen series.
 * On the way back, display_binding_1x hands values without "0x" to display_binding. Nothing is
 * kept between calls, and a returned char* is a new string that the caller frees.
 */
#include "input/bindings.h"

#include <cinttypes>
#include <cstring>

#include "input/bindings_1x.h"
#include "input/joystick_id.h"
#include "input/key_tables.h"
#include "input/scancodes.h"
#include "settings/option_names.h"
#include "shell/glib_ptr.h"

namespace {

const char kKeyboardDevice[] = "Клавиатура";

// Codes below 0x8000 are buttons. An axis is 0x8000 plus its number, and its negative half adds
// 0x4000, so axis 2 gives 0x8002 or 0xC002.
constexpr uint32_t kAxisCode = 0x8000;
constexpr uint32_t kNegativeAxis = 0x4000;

// Declared apart from the definition because GCC refuses the attribute there; it lets the compiler
// check arguments against the format.
std::string printf_string(const char* format, ...) G_GNUC_PRINTF(1, 2);

std::string printf_string(const char* format, ...) {
    va_list args;
    va_start(args, format);
    g_autofree char* text = g_strdup_vprintf(format, args);
    va_end(args);
    return text;
}

JoystickInput axis_input(uint32_t code, std::string label) {
    JoystickInput input;
    input.produced = true;
    input.code = code;
    input.label = std::move(label);
    return input;
}

// The order Ctrl, Alt, Shift must stay the same as in key_modifier_suffix and modkeys, so that a
// captured label equals the one later read back from the option.
std::string modifier_prefix(bool ctrl, bool alt, bool shift) {
    std::string prefix;
    if (ctrl)
        prefix += "Ctrl+";
    if (alt)
        prefix += "Alt+";
    if (shift)
        prefix += "Shift+";
    return prefix;
}

// Adds `part` to a ", "-joined list unless it is empty or, when `unique`, already there.
void join_into(std::string* list, const std::string& part, bool unique) {
    if (part.empty())
        return;
    if (unique) {
        size_t at = 0;
        // Compares whole elements, not substrings: "Pad" is still added to a list that holds only
        // "Pad 2". An empty list gives one empty element, which never equals the non-empty part.
        while (at <= list->size()) {
            const size_t end = list->find(", ", at);
            if (list->compare(at, (end == std::string::npos ? list->size() : end) - at, part) == 0)
                return;
            if (end == std::string::npos)
                break;
            at = end + 2;
        }
    }
    if (!list->empty())
        *list += ", ";
    *list += part;
}

} // namespace

char* input_option_name(bool hotkeys_mode, const char* system_id, const char* input_port,
                        const char* tail) {
    // g_strconcat stops at its first null argument, so each null piece is replaced by "" to keep
    // the pieces after it.
    if (hotkeys_mode)
        return g_strconcat("-command.", tail ? tail : "", nullptr);
    g_autofree char* prefix = system_prefix(system_id);
    return g_strconcat(prefix ? prefix : "", ".input.", input_port ? input_port : "",
                       tail ? tail : "", nullptr);
}

// Zero padding fixes both widths: id 1 with code 0xC001 gives "joystick 0000000000000001
// 0000c001". joystick_binding_field reads the two numbers back as fields 1 and 2.
char* joystick_binding(uint64_t unique_id, uint32_t code) {
    return g_strdup_printf("joystick %016" PRIx64 " %08" PRIx32, unique_id, code);
}

KeyCapture capture_key(guint keyval, bool shift, bool ctrl, bool alt, bool hotkeys_mode) {
    KeyCapture capture;
    if (hotkeys_mode) {
        if (is_modifier_keyval(keyval)) {
            capture.action = KeyCapture::kPass;
            return capture;
        }
        // Shift is recorded as a modifier of its own, so the key is looked up in its unshifted
        // form.
        keyval = unshifted_keyval(keyval);
    }
    capture.code = gdk_to_sdl_keyval(keyval);
    const char* name = key_name(capture.code);
    if (!name) {
        capture.action = KeyCapture::kSwallow;
        return capture;
    }
    capture.action = KeyCapture::kBind;
    capture.label = name;
    // The stored number is the SDL key code, not the GDK keyval, and sdl2gdk looks it up in the
    // same key_name table. With Ctrl held, code 97 becomes "keyboard 97+ctrl" in command keys.
    capture.binding = printf_string("keyboard %i", capture.code);
    if (hotkeys_mode) {
        capture.label = modifier_prefix(ctrl, alt, shift) + capture.label;
        capture.binding += key_modifier_suffix(ctrl, alt, shift);
    }
    return capture;
}

KeyCapture capture_key_1x(unsigned hardware_keycode, bool shift, bool ctrl, bool alt,
                          bool hotkeys_mode, ScancodeName names) {
    KeyCapture capture;
    const int scancode = hardware_keycode_to_scancode(hardware_keycode);
    // Zero means the key has no scancode; the default action of KeyCapture is already kSwallow.
    if (scancode == 0)
        return capture; // swallowed
    if (hotkeys_mode && is_modifier_scancode(scancode)) {
        capture.action = KeyCapture::kPass;
        return capture;
    }
    // Cleared before both the label and the binding are built, so a controller key carries no
    // modifiers in either, even if some are held.
    if (!hotkeys_mode)
        ctrl = alt = shift = false;
    capture.action = KeyCapture::kBind;
    capture.code = scancode;
    capture.label = modifier_prefix(ctrl, alt, shift) + scancode_label(scancode, names);
    capture.binding = keyboard_binding_1x(scancode, ctrl, alt, shift);
    return capture;
}

// Both limits are exclusive: 16384 and -16384 do not count, 16385 does. joystick_axis_input does
// not test this itself, so its callers have to.
bool axis_value_counts(int value) {
    return value > 16384 || value < -16384;
}

JoystickInput joystick_button_input(int button, bool is_xinput) {
    JoystickInput input;
    // Returned with produced still false, as is an XInput button without a name further down;
    // callers must look at produced before using the code.
    if (button < 0)
        return input;
    input.code = static_cast<uint32_t>(button);
    if (is_xinput) {
        // Button 10 becomes code 12, for example, while buttons 0 to 9 keep their numbers.
        if (button > 9)
            input.code += 2; // XInput numbers A, B, X, Y after two unused bits
        g_autofree char* name = xinput_map(static_cast<int>(input.code));
        if (!name)
            return input; // the Guide button has no XInput code
        input.label = name;
    } else {
        input.label = printf_string("Button %02i", button);
    }
    // The 1.x text takes the button number as it came, without the shift applied to the XInput
    // code.
    input.input_1x = joystick_button_input_1x(button);
    input.produced = true;
    return input;
}

JoystickInput joystick_axis_input(int axis, int value, bool is_xinput) {
    std::string label;
    if (is_xinput && axis == 4)
        label = "Trigger Left";
    else if (is_xinput && axis == 5)
        label = "Trigger Right";
    else if (axis % 2 == 0)
        label = printf_string(value < 0 ? "Axis %i Left" : "Axis %i Right", axis);
    else
        label = printf_string(value < 0 ? "Axis %i Up" : "Axis %i Down", axis);

    // XInput reports its odd axes the other way round from the emulator.
    const bool negative = (is_xinput && axis % 2 != 0) ? value > 0 : value < 0;
    // The code follows the turned sign, while the label keeps the raw one: XInput axis 1 at 20000
    // is labelled "Axis 1 Down" but gets 0x8000 + 1 + 0x4000 = 0xC001. A device that is not XInput
    // gets 0x8001 for the same motion.
    uint32_t code = kAxisCode + static_cast<uint32_t>(axis);
    if (negative)
        code += kNegativeAxis;
    JoystickInput input = axis_input(code, std::move(label));
    // Uses the same turned sign as the code, so both grammars name the same half of the axis.
    input.input_1x = joystick_axis_input_1x(axis, negative);
    return input;
}

bool joydev_event_counts(unsigned type, int value) {
    // Tested as a bit, since the flag comes combined with the event type: 0x81 is the initial
    // state of a button. The comparisons below can then use the plain type.
    if (type & kJoydevInit)
        return false;
    // A release arrives as value 0 and is ignored.
    if (type == kJoydevButton)
        return value != 0;
    if (type == kJoydevAxis)
        return axis_value_counts(value);
    return false;
}

JoystickInput joydev_event_input(unsigned type, int number, int value, bool is_xinput) {
    // Filtered again here, so an event that does not count yields an input with produced false
    // even if the caller skipped the test.
    if (!joydev_event_counts(type, value))
        return JoystickInput{};
    if (type == kJoydevButton)
        return joystick_button_input(number, is_xinput);
    return joystick_axis_input(number, value, is_xinput);
}

std::string joystick_capture_binding(EmulatorSeries series, const JoystickSlot& slot,
                                     const JoystickInput& input) {
    // The 1.x grammar names the device by its id_hi and id_lo pair, the older one by unique_id;
    // the two ids are not interchangeable.
    if (series == EmulatorSeries::v1x)
        return joystick_binding_1x(new_style_id_text(slot.id_hi, slot.id_lo), input.input_1x);
    g_autofree char* text = joystick_binding(slot.unique_id, input.code);
    return text;
}

char* hash2joy(const char* binding, int n) {
    if (!binding || !*binding || n < 0)
        return nullptr;
    // Blanks are not merged: two in a row enclose an empty field, which is counted and returned as
    // "".
    g_auto(GStrv) fields = g_strsplit(binding, " ", -1);
    for (int i = 0; fields[i]; i++)
        if (i == n)
            return g_strdup(fields[i]);
    return nullptr;
}

char* sdl2gdk(const char* binding) {
    if (!binding || !*binding)
        return nullptr;
    // Split at the first blank only, so everything after the word "keyboard" stays in parts[1].
    g_auto(GStrv) parts = g_strsplit(binding, " ", 2);
    if (!parts[0] || !parts[1])
        return nullptr;
    char* number = parts[1];
    // Cuts the split copy, leaving the caller's binding untouched.
    if (char* tilde = std::strchr(number, '~'))
        *tilde = '\0';
    // Parsing stops at the first character that is no part of a number, so "97+ctrl" reads as 97.
    const double value = g_ascii_strtod(number, nullptr);
    // Checked before truncating, so that huge numbers and NaN never reach the conversion.
    if (!(value > -1.0 && value < kKeyCodes))
        return nullptr;
    const char* name = key_name(static_cast<int>(value));
    return name ? g_strdup(name) : nullptr;
}

char* modkeys(const char* binding, char* taken) {
    // Owned from here on, so the early returns free the name as well.
    g_autofree char* name = taken;
    if (!binding || !*binding || !name)
        return nullptr;
    g_auto(GStrv) parts = g_strsplit(binding, "+", 4);
    const int count = static_cast<int>(g_strv_length(parts));
    // Runs from the last modifier to the first, because each prefix goes in front. For "keyboard
    // 97+ctrl+alt", "A" becomes "Alt+A" and then "Ctrl+Alt+A". Part 0 is the key itself and is
    // skipped.
    for (int i = count - 1; i >= 1; i--) {
        const char* prefix = nullptr;
        switch (parts[i][0]) {
        case 'a':
            prefix = "Alt+";
            break;
        case 'c':
            prefix = "Ctrl+";
            break;
        case 's':
            prefix = "Shift+";
            break;
        default:
            break;
        }
        if (prefix)
            replace_string(name, g_strconcat(prefix, name, nullptr));
    }
    return static_cast<char*>(g_steal_pointer(&name));
}

char* joystick_code_text(uint64_t code, bool is_xinput) {
    const uint32_t lo = static_cast<uint32_t>(code);
    const uint32_t hi = static_cast<uint32_t>(code >> 32);
    // A button needs the upper 32 bits clear and bit 15 unset; only its low byte is then used as
    // the number.
    if (hi == 0 && lo <= 0x7FFF) {
        const int button = static_cast<int>(lo & 0xFF);
        if (is_xinput)
            return xinput_map(button);
        return g_strdup_printf("Button %02i", button);
    }
    const unsigned axis = lo & 0xFFF;
    // The triggers are tested before the sign because their text has no direction.
    if (is_xinput && axis == 4)
        return g_strdup("Trigger Left");
    if (is_xinput && axis == 5)
        return g_strdup("Trigger Right");
    // 0xBFFF is the highest axis code without the 0x4000 bit, so 0xC000 and above are negative
    // halves. Any bit in the upper 32 also counts as negative.
    const bool negative = hi != 0 || lo > 0xBFFF;
    if (axis % 2 != 0)
        return g_strdup_printf(negative ? "Axis %x Up" : "Axis %x Down", axis);
    return g_strdup_printf(negative ? "Axis %x Left" : "Axis %x Right", axis);
}

uint64_t joystick_binding_field(const char* binding, int n) {
    g_autofree char* field = hash2joy(binding, n);
    if (!field)
        return 0;
    // Reads up to the first character that is no hexadecimal digit; a field without digits gives
    // 0, just like a missing one.
    return g_ascii_strtoull(field, nullptr, 16);
}

BindingDisplay display_binding(const char* value, bool hotkeys_mode, const JoystickSlot* slots) {
    BindingDisplay display;
    // The first letter alone picks the reader: 'k' for keyboard, 'j' for joystick.
    if (value && value[0] == 'k') {
        g_autofree char* name = sdl2gdk(value);
        // The pointer is stolen before the call because modkeys takes ownership; otherwise name
        // would be freed twice.
        if (hotkeys_mode)
            name = modkeys(value, static_cast<char*>(g_steal_pointer(&name)));
        // Set even when the key has no name, so the row is then cleared instead of keeping its old
        // text.
        display.change = true;
        if (name) {
            display.key = name;
            display.device = kKeyboardDevice;
        }
        return display;
    }
    if (value && value[0] == 'j') {
        const uint64_t id = joystick_binding_field(value, 1);
        const uint64_t code = joystick_binding_field(value, 2);
        // Every matching slot writes the row in turn, so the last one shows.
        for (int i = 0; i < kJoystickSlots; i++) {
            if (slots[i].unique_id != id)
                continue;
            g_autofree char* text = joystick_code_text(code, slots[i].is_xinput != 0);
            // A matching slot without a name, or a code without a text, writes nothing. If no slot
            // writes, change stays false and the row keeps what it shows.
            if (text && slots[i].name) {
                display.change = true;
                display.key = text;
                display.device = slots[i].name;
            }
        }
        return display;
    }
    display.change = true; // anything else cannot be shown
    return display;
}

std::string scancode_label(int scancode, ScancodeName names) {
    // A missing lookup function, a null name and an empty name all fall back to the number.
    const char* name = names ? names(scancode) : nullptr;
    if (name && *name)
        return name;
    return printf_string("Клавиша %i", scancode);
}

BindingDisplay display_binding_1x(const char* value, bool hotkeys_mode, const JoystickSlot* slots,
                                  ScancodeName names) {
    if (value && *value && !is_binding_1x(value))
        return display_binding(value, hotkeys_mode, slots);
    BindingDisplay display;
    display.change = true;
    const std::vector<BindingTerm> terms = read_binding_1x(value);
    bool readable = false;
    for (const BindingTerm& term : terms) {
        std::string key, device;
        switch (term.kind) {
        case BindingTerm::kKeyboard:
            key = scancode_label(term.scancode, names);
            if (hotkeys_mode)
                key = modifier_prefix(term.ctrl, term.alt, term.shift) + key;
            device = kKeyboardDevice;
            break;
        case BindingTerm::kJoystick: {
            key = joystick_input_label(term.input);
            device = "Джойстик";
            // The slot's two ids are printed as 32 lower-case digits, the form read_term gives
            // device_id. The general word stays when no named slot matches; among several matches
            // the last one wins.
            for (int i = 0; i < kJoystickSlots; i++)
                if (slots[i].name && printf_string("%016" PRIx64 "%016" PRIx64, slots[i].id_hi,
                                                   slots[i].id_lo) == term.device_id)
                    device = slots[i].name;
            break;
        }
        case BindingTerm::kMouse:
            key = term.input;
            device = "Мышь";
            break;
        case BindingTerm::kUnreadable:
            key = term.text;
            break;
        }
        readable = readable || term.kind != BindingTerm::kUnreadable;
        // Keys may repeat, since two devices can have the same button; a device is listed once
        // however many terms use it.
        join_into(&display.key, key, false);
        join_into(&display.device, device, true);
    }
    // One readable term is enough to keep the joined list, with unreadable terms shown in it by
    // their own text. With none, the whole value replaces the list, so "foo || bar" keeps its
    // operator instead of showing as "foo, bar".
    if (!readable && value)
        display.key = value; // shown as it stands
    return display;
}
