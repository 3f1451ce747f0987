// One opened joystick, by SDL device index.
#pragma once

#include <cstdint>

struct _SDL_Joystick;

struct JoystickSlot {
    _SDL_Joystick* joystick = nullptr; // none when the index has no device
    int32_t joystick_id = 0;           // SDL instance id, carried by every event of the device
    uint64_t unique_id = 1;            // the id written into bindings
    char* name = nullptr;              // owned copy of the device name
    int is_xinput = 0;
};

constexpr int kJoystickSlots = 9;
