// Joysticks as the emulator sees them on Linux: the joydev nodes it opens, in its order, and
// what joydev, evdev and sysfs say of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the emulator knows of a device on Linux: what joydev, the device's evdev node and sysfs
// report. Filled by the functions below for real devices, by hand in tests.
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

// The joydev nodes under dev_root: "input/js*", or "js*" when there are more of those, in
// version order (js2 before js10), as the emulator lists them.
std::vector<std::string> joystick_nodes(const char* dev_root = "/dev");

// The bus, vendor, product and version of joystick `js_name` ("js0") from sysfs: the
// "device/id/" files of the first of the input classes under sys_root that has them, each
// four hex digits. False (and nothing set) when they are missing or hold anything else.
bool read_joystick_input_id(const char* sys_root, const char* js_name, JoystickDescription* device);

// The number of ABS axes, and of hat axes among them, of joystick `js_name`'s evdev node
// (found through sysfs); false when there is none or it cannot be read.
bool read_joystick_evdev_axes(const char* sys_root, const char* dev_root, const char* js_name,
                              int* axes, int* hat_axes);

// Opens a joydev node for reading its events without blocking and describes it; -1 when it
// cannot be opened or is no joystick.
int open_joystick_node(const std::string& node, const char* sys_root, const char* dev_root,
                       JoystickDescription* device);

// Every joystick of the system that can be opened, in the emulator's order.
std::vector<OpenedJoystick> open_system_joysticks();

// Closes a node opened by the functions above, or a test's stand-in for one.
void close_joystick_node(int fd);

// One joydev event record.
struct JoydevEvent {
    unsigned type = 0;
    int number = 0;
    int value = 0;
};

// Reads the next event of a node: 1 with an event, 0 when none is waiting, -1 when the device
// is gone or cannot be read (its node should then be left alone).
int read_joydev_event(int fd, JoydevEvent* event);

// Waits until one of the nodes (entries of -1 are skipped) or wake_fd can be read; a node that
// hung up or failed is set to -1. Returns false only when waiting itself failed.
bool wait_joydev_events(std::vector<int>* fds, int wake_fd);

// A pipe that wakes a waiting capture: fds[0] is waited on, a byte written to fds[1] wakes it.
bool open_wake_pipe(int fds[2]);
void send_wake(int write_fd);
void drain_wake(int read_fd);
