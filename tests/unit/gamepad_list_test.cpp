// The list driven by a joystick, on made-up joydev event streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/gamepad_list.h"

namespace {

// Feeds made-up joystick events and timer ticks, each with its own time, to a GamepadNavigator and
// checks which list actions come out. No device or real clock is involved, so delays are tested
// exactly and at once. The navigator keeps its state between calls: what is held, on which device,
// and when the next repeat is due. The actions of a whole stream are joined into a string of
// letters, one per action, which the tests compare.
constexpr unsigned kButton = 0x01, kAxis = 0x02, kInit = 0x80;

// A step of a stream: an event of a device at a time, or (device -1) a timer tick.
struct Step {
    // In milliseconds, on the same scale as kRepeatDelayMs.
    gint64 at;
    int device;
    unsigned type;
    int number;
    int value;
};

// Writes U for up, D for down, L for launch and F for the remaining action. The pad isn't reset,
// so a later call goes on from the state the earlier one left.
std::string run(GamepadNavigator* pad, const std::vector<Step>& steps) {
    std::string out;
    for (const Step& step : steps) {
        std::vector<ListAction> actions =
            step.device < 0
                ? gamepad_tick(pad, step.at)
                : gamepad_event(pad, step.device, JoydevEvent{step.type, step.number, step.value},
                                step.at);
        for (ListAction action : actions)
            out += action == ListAction::up       ? 'U'
                   : action == ListAction::down   ? 'D'
                   : action == ListAction::launch ? 'L'
                                                  : 'F';
    }
    return out;
}

TEST(GamepadList, StreamsOfEvents) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string actions;
    };
    const int hat = 7; // a 6-axis pad with one hat: its Y axis
    // Held from 0, the hat moves at once, then at 400, 500 and 600; the ticks at 399 and 450 come
    // too early, which makes "DDDD". When a second pad leans at 100, the delay starts anew from
    // there, so the tick at 500 gives its second U. In "DUD" the last D comes from the stick,
    // which still leans when the hat is let go.
    const std::vector<Case> cases = {
        {"a tap of the hat down and up",
         {{0, 0, kAxis, hat, 32767},
          {50, 0, kAxis, hat, 0},
          {60, 0, kAxis, hat, -32767},
          {70, 0, kAxis, hat, 0}},
         "DU"},
        {"held, it repeats after the delay, then at the interval",
         {{0, 0, kAxis, hat, 32767},
          {399, -1, 0, 0, 0},
          {400, -1, 0, 0, 0},
          {450, -1, 0, 0, 0},
          {500, -1, 0, 0, 0},
          {600, -1, 0, 0, 0},
          {650, 0, kAxis, hat, 0},
          {2000, -1, 0, 0, 0}},
         "DDDD"},
        {"a late timer moves once", {{0, 0, kAxis, hat, 32767}, {5000, -1, 0, 0, 0}}, "DD"},
        {"the stick needs a firm lean and lets go with slack",
         {{0, 0, kAxis, 1, 10000},
          {10, 0, kAxis, 1, 20000},
          {20, 0, kAxis, 1, 12000},
          {30, 0, kAxis, 1, 9000},
          {40, 0, kAxis, 1, 5000},
          {50, 0, kAxis, 1, -30000}},
         "DU"},
        {"the stick's X axis and other axes move nothing",
         {{0, 0, kAxis, 0, 32767}, {10, 0, kAxis, 3, -32767}, {20, 0, kAxis, 6, 32767}},
         ""},
        {"the first button launches, the second switches; releases and others do nothing",
         {{0, 0, kButton, 0, 1},
          {10, 0, kButton, 0, 0},
          {20, 0, kButton, 1, 1},
          {30, 0, kButton, 1, 0},
          {40, 0, kButton, 2, 1}},
         "LF"},
        {"the state joydev reports on opening is no press",
         {{0, 0, kButton | kInit, 0, 1},
          {0, 0, kAxis | kInit, hat, 32767},
          {800, -1, 0, 0, 0},
          {900, 0, kAxis, hat, 0},
          {950, 0, kAxis, hat, 32767}},
         "D"},
        {"the hat wins over the stick while both lean",
         {{0, 0, kAxis, 1, 32767}, {10, 0, kAxis, hat, -32767}, {20, 0, kAxis, hat, 0}},
         "DUD"},
        {"a second pad takes over the repeat; the first one letting go stops nothing",
         {{0, 0, kAxis, hat, 32767},
          {100, 1, kAxis, 1, -32767},
          {150, 0, kAxis, hat, 0},
          {500, -1, 0, 0, 0}},
         "DUU"},
        {"an unknown device is ignored", {{0, 5, kButton, 0, 1}}, ""},
    };
    for (const Case& c : cases) {
        GamepadNavigator pad;
        // Devices are numbered in the order they are added: 0 has its hat on axis 7, and 1 has
        // none, given as -1. Number 5 is therefore unknown.
        gamepad_add_device(&pad, hat);
        gamepad_add_device(&pad, -1);
        EXPECT_EQ(run(&pad, c.steps), c.actions) << c.what;
    }
}

TEST(GamepadList, AJoystickThatVanishesWhileHeldStopsRepeating) {
    GamepadNavigator pad;
    gamepad_add_device(&pad, -1);
    EXPECT_EQ(run(&pad, {{0, 0, kAxis, 1, 32767}}), "D");
    // The press was at time 0, so the first repeat is due after just the delay. Once nothing is
    // held, -1 says that no timer is needed.
    EXPECT_EQ(gamepad_next_tick(pad), kRepeatDelayMs);
    gamepad_release(&pad, 0);
    EXPECT_EQ(gamepad_next_tick(pad), -1);
    EXPECT_EQ(run(&pad, {{1000, -1, 0, 0, 0}}), "");
    // Its state is forgotten: the same lean is a new press when it comes back.
    EXPECT_EQ(run(&pad, {{2000, 0, kAxis, 1, 32767}}), "D");
}

TEST(GamepadList, TheHatsAxisFromTheDevicesCounts) {
    JoystickDescription pad;
    pad.axes = 8;
    pad.evdev_axes = 8;
    pad.evdev_hat_axes = 2;
    // The hat's axes come last, so its Y axis is the last of the eight, at index 7.
    EXPECT_EQ(gamepad_hat_y_axis(pad), 7);
    pad.evdev_hat_axes = 0;
    EXPECT_EQ(gamepad_hat_y_axis(pad), -1);
    pad.evdev_hat_axes = 2;
    pad.evdev_axes = -1; // evdev unreadable: hats unknown
    EXPECT_EQ(gamepad_hat_y_axis(pad), -1);
}

} // namespace
