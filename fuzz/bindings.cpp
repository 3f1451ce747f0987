// Binding texts: the reader of stored bindings as the input dialog shows them, and the writers
// of new ones, whose texts must read back as what was captured.
#include <cstring>

#include "fuzz_target.h"
#include "input/bindings.h"

int fuzz_bindings(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const bool hotkeys = mode & 1;
    const bool xinput = mode & 2;
    const uint64_t id = in.u64();
    const uint32_t code = in.u32();
    const guint keyval = in.u32();
    JoystickSlot slots[kJoystickSlots];
    char name[] = "pad";
    slots[mode % kJoystickSlots].unique_id = id;
    slots[mode % kJoystickSlots].is_xinput = xinput;
    slots[mode % kJoystickSlots].name = name;
    const std::string text = in.rest();

    // Any stored text: shown or not, never a crash.
    BindingDisplay shown = display_binding(text.c_str(), hotkeys, slots);
    if (shown.change && !shown.key.empty())
        FUZZ_CHECK(!shown.device.empty());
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
    return 0;
}
