// Joystick identification from device descriptions: any counts, sysfs ids and XInput
// capabilities, up to every slot.
#include <cstring>

#include "fuzz_target.h"
#include "input/joystick_id.h"

// Cuts the input into at most kJoystickSlots device descriptions, has identify_joysticks fill the
// slots from them, and checks name, ids and id text of each filled slot before all slots are
// cleared.
int fuzz_joystick_id(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    JoystickDescription devices[kJoystickSlots];
    int count = 0;
    while (count < kJoystickSlots && !in.empty()) {
        JoystickDescription& device = devices[count++];
        // Read first, as its bits decide which later fields take bytes: without bit 1, evdev_axes
        // is -1 and the next four bytes go to evdev_hat_axes. An input that ends inside a device
        // leaves zeros in the rest.
        const uint8_t kind = in.byte();
        device.name = in.piece('\0');
        device.axes = int(in.u32());
        device.buttons = int(in.u32());
        device.evdev_axes = kind & 1 ? int(in.u32()) : -1;
        device.evdev_hat_axes = int(in.u32());
        device.has_input_id = kind & 2;
        device.bustype = uint16_t(in.u32());
        device.vendor = uint16_t(in.u32());
        device.product = uint16_t(in.u32());
        device.version = uint16_t(in.u32());
        device.xinput_type = kind & 4 ? int(int8_t(in.byte())) : -1;
        device.xinput_subtype = kind & 8 ? int(int8_t(in.byte())) : -1;
    }
    JoystickSlot slots[kJoystickSlots];
    identify_joysticks(devices, count, slots);
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(slots[i].name != nullptr && devices[i].name == slots[i].name);
        // Ids are unique among the devices, as the emulator makes them.
        for (int j = 0; j < i; ++j) {
            FUZZ_CHECK(slots[j].unique_id != slots[i].unique_id);
            FUZZ_CHECK(slots[j].id_hi != slots[i].id_hi || slots[j].id_lo != slots[i].id_lo);
        }
        const std::string text = new_style_id_text(slots[i].id_hi, slots[i].id_lo);
        // "0x" and one digit make 3; two 64-bit halves have at most 32 hex digits, so 34 with the
        // prefix.
        FUZZ_CHECK(text.size() >= 3 && text.size() <= 34 && text.compare(0, 2, "0x") == 0);
        FUZZ_CHECK(text.find_first_not_of("0123456789abcdef", 2) == std::string::npos);
    }
    for (JoystickSlot& slot : slots)
        clear_joystick_slot(&slot);
    return 0;
}
