// One joystick of the input dialog, in the emulator's order of devices.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/joydev.h"

// Where the dialog finds its devices; null means the system's own (src/platform/joydev.h).
using JoystickSource = std::vector<OpenedJoystick> (*)();

struct JoystickSlot {
    int fd = -1;            // the device's node open for reading events; -1 for no device
    uint64_t unique_id = 1; // the 0.9.x id written into bindings
    uint64_t id_hi = 0;     // the 1.x id, first and last 64 bits
    uint64_t id_lo = 0;
    char* name = nullptr; // owned copy of the device name
    int is_xinput = 0;
};

constexpr int kJoystickSlots = 9;
