// Driving the game list with a joystick: its hat or first stick moves the selection, repeating
// while held, its first button launches, its second switches between the list and the details.
// Fed with joydev events and the time; needs no device.
#pragma once

#include <glib.h>

#include <vector>

#include "platform/joydev.h"

enum class ListAction { up, down, launch, switch_focus };

// How far a stick must lean to count as held, and how far back to let go (in joydev's
// -32767…32767).
inline constexpr int kStickPress = 16384;
inline constexpr int kStickRelease = 8192;
// The first repeat follows a press after kRepeatDelay, the next ones every kRepeatInterval (ms).
inline constexpr gint64 kRepeatDelayMs = 400;
inline constexpr gint64 kRepeatIntervalMs = 100;

// What one device's events mean: its vertical axes are the first stick's (axis 1) and, when it
// has a hat, the hat's (`hat_y_axis`, -1 for none).
struct GamepadDevice {
    int hat_y_axis = -1;
    int held = 0; // -1 up, 1 down, 0 nothing, as its axes last said
    int stick_y = 0, hat_y = 0;
};

struct GamepadNavigator {
    std::vector<GamepadDevice> devices;
    int direction = 0; // the direction repeating, 0 for none
    int direction_device = -1;
    gint64 next_repeat = 0; // ms
};

// The hat's vertical axis of a joydev device: hats come after the other axes, in pairs.
int gamepad_hat_y_axis(const JoystickDescription& device);

// Adds a device; its index is the one later events give.
void gamepad_add_device(GamepadNavigator* pad, int hat_y_axis);

// The actions of one event of device `device` at `now_ms`. The events joydev sends of a
// device's state when it is opened move nothing.
std::vector<ListAction> gamepad_event(GamepadNavigator* pad, int device, const JoydevEvent& event,
                                      gint64 now_ms);

// The repeats due by `now_ms` (at most one: a late timer does not make the list jump).
std::vector<ListAction> gamepad_tick(GamepadNavigator* pad, gint64 now_ms);

// When gamepad_tick has something to do next, or -1 when nothing is held.
gint64 gamepad_next_tick(const GamepadNavigator& pad);

// A device that vanished or whose events are no longer read (the window lost the focus): what
// it held is let go.
void gamepad_release(GamepadNavigator* pad, int device);
