/*
 * Turns joydev events into list actions. An axis event updates its device's stick or hat reading,
 * and the two merge into one held direction per device. A change of that direction starts or stops
 * the one repeat all devices share, so the latest press takes it over. gamepad_tick then repeats
 * the move whenever next_repeat has passed. Button presses act at once and leave the direction
 * alone.
 */
#include "input/gamepad_list.h"

namespace {

constexpr unsigned kJsEventButton = 0x01;
constexpr unsigned kJsEventAxis = 0x02;
constexpr unsigned kJsEventInit = 0x80;
constexpr int kStickYAxis = 1;

// A stick's lean with some slack, so that a stick resting near the threshold does not flicker.
int lean(int previous, int value) {
    // Staying in a direction takes 8192, entering one 16384: a value of 10000 keeps a previous 1,
    // but gives 0 after 0 or -1.
    const int threshold =
        previous != 0 && (value < 0) == (previous < 0) ? kStickRelease : kStickPress;
    if (value <= -threshold)
        return -1;
    if (value >= threshold)
        return 1;
    return 0;
}

std::vector<ListAction> move(int direction) {
    return {direction < 0 ? ListAction::up : ListAction::down};
}

} // namespace

int gamepad_hat_y_axis(const JoystickDescription& device) {
    if (device.evdev_axes < 0 || device.evdev_hat_axes < 2 || device.evdev_hat_axes > device.axes)
        return -1;
    // The hat axes come last, x before y, so 8 axes with 2 hat axes give 8 - 2 + 1 = 7.
    return device.axes - device.evdev_hat_axes + 1;
}

void gamepad_add_device(GamepadNavigator* pad, int hat_y_axis) {
    GamepadDevice device;
    device.hat_y_axis = hat_y_axis;
    pad->devices.push_back(device);
}

std::vector<ListAction> gamepad_event(GamepadNavigator* pad, int index, const JoydevEvent& event,
                                      gint64 now_ms) {
    if (index < 0 || size_t(index) >= pad->devices.size())
        return {};
    GamepadDevice& device = pad->devices[size_t(index)];
    const bool initial = (event.type & kJsEventInit) != 0;
    const unsigned type = event.type & ~kJsEventInit;
    if (type == kJsEventButton) {
        if (initial || event.value == 0)
            return {};
        if (event.number == 0)
            return {ListAction::launch};
        if (event.number == 1)
            return {ListAction::switch_focus};
        return {};
    }
    if (type != kJsEventAxis)
        return {};
    if (event.number == kStickYAxis)
        device.stick_y = lean(device.stick_y, event.value);
    else if (event.number == device.hat_y_axis)
        device.hat_y = event.value < 0 ? -1 : event.value > 0 ? 1 : 0;
    else
        return {};
    // The hat wins over the stick; once it is centred, a stick still leaning counts again.
    const int held = device.hat_y != 0 ? device.hat_y : device.stick_y;
    // Without this check each small stick movement would move the list and push the next repeat
    // back.
    if (held == device.held)
        return {};
    device.held = held;
    if (held == 0) {
        // Another device may have taken over the repeat, which must then go on.
        if (pad->direction_device == index)
            pad->direction = 0;
        return {};
    }
    if (initial)
        return {}; // already held when opened: wait for it to be let go and pressed again
    pad->direction = held;
    pad->direction_device = index;
    pad->next_repeat = now_ms + kRepeatDelayMs;
    return move(held);
}

std::vector<ListAction> gamepad_tick(GamepadNavigator* pad, gint64 now_ms) {
    if (pad->direction == 0 || now_ms < pad->next_repeat)
        return {};
    // Counted from now, not from the time missed: due at 400 but called at 950, it moves once and
    // is next due at 1050.
    pad->next_repeat = now_ms + kRepeatIntervalMs;
    return move(pad->direction);
}

gint64 gamepad_next_tick(const GamepadNavigator& pad) {
    return pad.direction != 0 ? pad.next_repeat : -1;
}

void gamepad_release(GamepadNavigator* pad, int index) {
    if (index >= 0 && size_t(index) < pad->devices.size()) {
        GamepadDevice& device = pad->devices[size_t(index)];
        // The entry itself stays, so the indices of the other devices remain valid.
        device.held = device.stick_y = device.hat_y = 0;
    }
    if (pad->direction_device == index)
        pad->direction = 0;
}
