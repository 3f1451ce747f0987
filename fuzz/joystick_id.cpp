// Joystick identification from device descriptions: any counts, GUID texts and XInput
// capabilities, up to every slot.
#include "input/joystick_id.h"
#include "fuzz_target.h"

int fuzz_joystick_id(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    JoystickSlot slots[kJoystickSlots];
    for (int index = 0; index < kJoystickSlots && !in.empty(); ++index) {
        const uint8_t kind = in.byte();
        // Mostly the XInput GUID, or a near miss of it, or any text.
        std::string guid(32, '0');
        if (kind & 1)
            guid[kind % 32] = char(in.byte());
        if (kind & 2)
            guid = in.piece('\0');
        JoystickInfo info;
        info.guid = guid.c_str();
        info.xinput_type = int(int8_t(in.byte()));
        info.xinput_subtype = int(int8_t(in.byte()));
        info.axes = int(in.u32());
        info.hats = int(in.u32());
        info.buttons = int(in.u32());
        identify_joystick(index, info, slots);
        FUZZ_CHECK(slots[index].is_xinput == (is_xinput_guid(info.guid) ? 1 : 0));
        // The new device's id is none of the ids before it.
        for (int j = 0; j < index; ++j)
            FUZZ_CHECK(slots[j].unique_id != slots[index].unique_id);
    }
    return 0;
}
