#include "input/bindings.h"

#include <cinttypes>
#include <cstring>

#include "input/key_tables.h"
#include "settings/option_names.h"

namespace {

const char kKeyboardDevice[] = "Клавиатура";

// SDL's hat positions.
constexpr int kHatUp = 1;
constexpr int kHatRight = 2;
constexpr int kHatDown = 4;
constexpr int kHatLeft = 8;

constexpr uint32_t kAxisCode = 0x8000;
constexpr uint32_t kNegativeAxis = 0x4000;

std::string printf_string(const char* format, ...) G_GNUC_PRINTF(1, 2);

std::string printf_string(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = g_strdup_vprintf(format, args);
    va_end(args);
    std::string result(text);
    g_free(text);
    return result;
}

JoystickInput axis_input(uint32_t code, std::string label) {
    JoystickInput input;
    input.produced = true;
    input.code = code;
    input.label = std::move(label);
    return input;
}

} // namespace

char* input_option_name(bool hotkeys_mode, const char* system_id, const char* input_port,
                        const char* tail) {
    if (hotkeys_mode)
        return g_strconcat("-command.", tail ? tail : "", nullptr);
    g_autofree char* prefix = system_prefix(system_id);
    return g_strconcat(prefix ? prefix : "", ".input.", input_port ? input_port : "",
                       tail ? tail : "", nullptr);
}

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
    capture.binding = printf_string("keyboard %i", capture.code);
    if (hotkeys_mode) {
        if (shift)
            capture.label = "Shift+" + capture.label;
        if (alt)
            capture.label = "Alt+" + capture.label;
        if (ctrl)
            capture.label = "Ctrl+" + capture.label;
        if (ctrl)
            capture.binding += "+ctrl";
        if (alt)
            capture.binding += "+alt";
        if (shift)
            capture.binding += "+shift";
    }
    return capture;
}

bool axis_value_counts(int value) {
    return value > 16384 || value < -16384;
}

JoystickInput joystick_button_input(int button, bool is_xinput) {
    JoystickInput input;
    if (button < 0)
        return input;
    input.code = static_cast<uint32_t>(button);
    if (is_xinput) {
        if (button > 9)
            input.code += 2; // XInput numbers A, B, X, Y after two unused bits
        g_autofree char* name = xinput_map(static_cast<int>(input.code));
        if (!name)
            return input; // the Guide button has no XInput code
        input.label = name;
    } else {
        input.label = printf_string("Button %02i", button);
    }
    input.produced = true;
    return input;
}

JoystickInput joystick_hat_input(int num_axes, int hat, int value) {
    // A hat counts as two more axes after the device's own.
    const int h = (num_axes > 0 ? num_axes : 0) + 2 * hat;
    const uint32_t axis = static_cast<uint32_t>(h);
    switch (value) {
    case kHatUp:
        return axis_input(kAxisCode + kNegativeAxis + axis + 1, printf_string("Axis %i Up", h + 1));
    case kHatDown:
        return axis_input(kAxisCode + axis + 1, printf_string("Axis %i Down", h + 1));
    case kHatRight:
        return axis_input(kAxisCode + axis, printf_string("Axis %i Right", h));
    case kHatLeft:
        return axis_input(kAxisCode + kNegativeAxis + axis, printf_string("Axis %i Left", h));
    default:
        return JoystickInput{}; // centred or diagonal
    }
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
    uint32_t code = kAxisCode + static_cast<uint32_t>(axis);
    if (negative)
        code += kNegativeAxis;
    return axis_input(code, std::move(label));
}

char* hash2joy(const char* binding, int n) {
    if (!binding || !*binding || n < 0)
        return nullptr;
    g_auto(GStrv) fields = g_strsplit(binding, " ", -1);
    for (int i = 0; fields[i]; i++)
        if (i == n)
            return g_strdup(fields[i]);
    return nullptr;
}

char* sdl2gdk(const char* binding) {
    if (!binding || !*binding)
        return nullptr;
    g_auto(GStrv) parts = g_strsplit(binding, " ", 2);
    if (!parts[0] || !parts[1])
        return nullptr;
    char* number = parts[1];
    if (char* tilde = std::strchr(number, '~'))
        *tilde = '\0';
    const double value = g_ascii_strtod(number, nullptr);
    // Checked before truncating, so that huge numbers and NaN never reach the conversion.
    if (!(value > -1.0 && value < kKeyCodes))
        return nullptr;
    const char* name = key_name(static_cast<int>(value));
    return name ? g_strdup(name) : nullptr;
}

char* modkeys(const char* binding, char* name) {
    if (!binding || !*binding || !name) {
        g_free(name);
        return nullptr;
    }
    g_auto(GStrv) parts = g_strsplit(binding, "+", 4);
    const int count = static_cast<int>(g_strv_length(parts));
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
        if (prefix) {
            char* longer = g_strconcat(prefix, name, nullptr);
            g_free(name);
            name = longer;
        }
    }
    return name;
}

char* joystick_code_text(uint64_t code, bool is_xinput) {
    const uint32_t lo = static_cast<uint32_t>(code);
    const uint32_t hi = static_cast<uint32_t>(code >> 32);
    if (hi == 0 && lo <= 0x7FFF) {
        const int button = static_cast<int>(lo & 0xFF);
        if (is_xinput)
            return xinput_map(button);
        return g_strdup_printf("Button %02i", button);
    }
    const unsigned axis = lo & 0xFFF;
    if (is_xinput && axis == 4)
        return g_strdup("Trigger Left");
    if (is_xinput && axis == 5)
        return g_strdup("Trigger Right");
    const bool negative = hi != 0 || lo > 0xBFFF;
    if (axis % 2 != 0)
        return g_strdup_printf(negative ? "Axis %x Up" : "Axis %x Down", axis);
    return g_strdup_printf(negative ? "Axis %x Left" : "Axis %x Right", axis);
}

uint64_t joystick_binding_field(const char* binding, int n) {
    g_autofree char* field = hash2joy(binding, n);
    if (!field)
        return 0;
    return g_ascii_strtoull(field, nullptr, 16);
}

BindingDisplay display_binding(const char* value, bool hotkeys_mode, const JoystickSlot* slots) {
    BindingDisplay display;
    if (value && value[0] == 'k') {
        char* name = sdl2gdk(value);
        if (hotkeys_mode)
            name = modkeys(value, name);
        display.change = true;
        if (name) {
            display.key = name;
            display.device = kKeyboardDevice;
        }
        g_free(name);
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
