// One joystick of the input dialog, in the emulator's order of devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the emulator knows of a device on Linux: what joydev, the device's evdev node and sysfs
// report. Filled by src/platform/ for real devices, by hand in tests.
struct JoystickDescription {
    std::string node; // "/dev/input/js0"
    std::string name;
    int axes = 0; // joydev counts; a hat is a pair of these axes
    int buttons = 0;
    int evdev_axes = -1;       // ABS axes of the evdev node, -1 when it could not be read
    int evdev_hat_axes = 0;    // of those, ABS_HAT0X … ABS_HAT3Y
    bool has_input_id = false; // sysfs "id/" read
    uint16_t bustype = 0, vendor = 0, product = 0, version = 0;
    int xinput_type = -1; // an XInput controller (Windows): its capabilities, else -1
    int xinput_subtype = -1;
};

// A device the dialog opened: its description and its node, open for reading its events.
struct OpenedJoystick {
    JoystickDescription device;
    int fd = -1;
};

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
