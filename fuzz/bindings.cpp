// Binding texts: the reader of stored bindings as the input dialog shows them, and the writers
// of new ones, whose texts must read back as what was captured.
#include <cstring>

#include "fuzz_target.h"
#include "input/bindings.h"
#include "input/joystick_id.h"

namespace {

// Names for a few scancodes, as SDL would give them; the others have none.
const char* scancode_name(int scancode) {
    switch (scancode) {
    case 4:
        return "A";
    case 40:
        return "Return";
    case 224:
        return "Left Ctrl";
    case 82:
        return "Up";
    default:
        return nullptr;
    }
}

} // namespace

int fuzz_bindings(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const bool hotkeys = mode & 1;
    const bool xinput = mode & 2;
    const uint64_t id = in.u64();
    const uint32_t code = in.u32();
    const guint keyval = in.u32();
    const uint64_t id_hi = in.u64();
    const uint64_t id_lo = in.u64();
    const uint8_t event = in.byte();
    const int number = in.byte();
    const int value = int(int16_t(in.u32()));
    JoystickSlot slots[kJoystickSlots];
    char name[] = "pad";
    slots[mode % kJoystickSlots].unique_id = id;
    slots[mode % kJoystickSlots].is_xinput = xinput;
    slots[mode % kJoystickSlots].name = name;
    slots[mode % kJoystickSlots].id_hi = id_hi;
    slots[mode % kJoystickSlots].id_lo = id_lo;
    const std::string text = in.rest();

    // Any stored text: shown or not, never a crash.
    BindingDisplay shown = display_binding(text.c_str(), hotkeys, slots);
    if (shown.change && !shown.key.empty())
        FUZZ_CHECK(!shown.device.empty());
    display_binding_1x(text.c_str(), hotkeys, slots, scancode_name);
    for (int field = -1; field < 4; ++field) {
        g_free(hash2joy(text.c_str(), field));
        joystick_binding_field(text.c_str(), field);
    }
    g_free(modkeys(text.c_str(), sdl2gdk(text.c_str())));

    // A joystick binding reads back its id and code, and shows what its code names.
    g_autofree char* joystick = joystick_binding(id, code);
    FUZZ_CHECK(joystick_binding_field(joystick, 1) == id);
    FUZZ_CHECK(joystick_binding_field(joystick, 2) == code);
    BindingDisplay back = display_binding(joystick, hotkeys, slots);
    g_autofree char* code_text = joystick_code_text(code, xinput);
    if (code_text != nullptr) {
        FUZZ_CHECK(back.change);
        FUZZ_CHECK(back.key == code_text);
        FUZZ_CHECK(back.device == name);
    }

    // A captured key shows as it was labelled when captured.
    KeyCapture key = capture_key(keyval, mode & 4, mode & 8, mode & 16, hotkeys);
    if (key.action == KeyCapture::kBind) {
        BindingDisplay key_back = display_binding(key.binding.c_str(), hotkeys, slots);
        FUZZ_CHECK(key_back.change);
        FUZZ_CHECK(key_back.key == key.label);
    }

    // The same for 1.x keys, by scancode.
    KeyCapture key_1x =
        capture_key_1x(keyval, mode & 4, mode & 8, mode & 16, hotkeys, scancode_name);
    if (key_1x.action == KeyCapture::kBind) {
        BindingDisplay key_back =
            display_binding_1x(key_1x.binding.c_str(), hotkeys, slots, scancode_name);
        FUZZ_CHECK(key_back.change);
        FUZZ_CHECK(key_back.key == key_1x.label);
    }

    // A joystick event captured in the 1.x grammar shows as its label on that device. 1.x reads
    // joysticks through joydev, where no device is an XInput one.
    const unsigned type = event & 1 ? kJoydevButton : kJoydevAxis;
    if (!xinput && joydev_event_counts(type, value)) {
        JoystickInput input = joydev_event_input(type, number, value, xinput);
        if (input.produced) {
            const JoystickSlot& slot = slots[mode % kJoystickSlots];
            std::string binding = joystick_capture_binding(EmulatorSeries::v1x, slot, input);
            BindingDisplay back_1x =
                display_binding_1x(binding.c_str(), hotkeys, slots, scancode_name);
            FUZZ_CHECK(back_1x.change);
            FUZZ_CHECK(back_1x.device == name);
            FUZZ_CHECK(back_1x.key == input.label);
        }
    }
    return 0;
}
