// Binding texts as the emulator reads them, the names of input options, and the texts shown for
// bindings in the input dialog.
#pragma once

#include <cstdint>
#include <glib.h>
#include <string>

#include "input/joystick_slot.h"
#include "platform/emulator_series.h"

// Name of an SDL 2 scancode; SDL itself gives them (SDL_GetScancodeName), the tests their own.
// An empty text or nullptr for a code without a name.
using ScancodeName = const char* (*)(int scancode);

// Full option name (with "-") bound by a row of the input dialog, whose column 1 is tail:
// "-command.<tail>" for command keys, "<prefix>.input.<port><tail>" for controllers.
char* input_option_name(bool hotkeys_mode, const char* system_id, const char* input_port,
                        const char* tail);

// "joystick <16 hex digits> <8 hex digits>".
char* joystick_binding(uint64_t unique_id, uint32_t code);

// What a key press in the capture entry does.
struct KeyCapture {
    enum Action {
        kPass,    // a modifier alone: not handled, the key is held for the next one
        kSwallow, // a key without a name: ignored, the capture keeps waiting
        kBind,
    };
    Action action = kSwallow;
    int code = 0;
    std::string label;   // shown in the row
    std::string binding; // stored in the option
};

// Turns a key press into a binding. Modifiers take part in command keys only.
KeyCapture capture_key(guint keyval, bool shift, bool ctrl, bool alt, bool hotkeys_mode);
// The same for 1.x: the physical key's scancode from the X server's hardware keycode, so the
// keyboard layout does not matter. A key without a scancode is swallowed.
KeyCapture capture_key_1x(unsigned hardware_keycode, bool shift, bool ctrl, bool alt,
                          bool hotkeys_mode, ScancodeName names);

// A joystick event taken by the capture thread; produced is false for the events that take the
// capture but give no input (an XInput button without a name).
struct JoystickInput {
    bool produced = false;
    uint32_t code = 0;    // the 0.9.x code
    std::string input_1x; // "button_N", "abs_N+", "abs_N-"
    std::string label;
};

// Only axis motions beyond half deflection count.
bool axis_value_counts(int value);
JoystickInput joystick_button_input(int button, bool is_xinput);
JoystickInput joystick_axis_input(int axis, int value, bool is_xinput);

// The record joydev delivers (struct js_event of linux/joystick.h): time, value, type, number.
constexpr int kJoydevEventSize = 8;
constexpr unsigned kJoydevButton = 0x01;
constexpr unsigned kJoydevAxis = 0x02;
constexpr unsigned kJoydevInit = 0x80; // the state reported when the node is opened

// Whether a joydev event takes the capture: a button pressed, an axis beyond half deflection
// (a hat is a pair of axes there). The initial state never does.
bool joydev_event_counts(unsigned type, int value);
// The input of a joydev event that counts.
JoystickInput joydev_event_input(unsigned type, int number, int value, bool is_xinput);

// The binding of a captured input of that slot's device, in the grammar of the series.
std::string joystick_capture_binding(EmulatorSeries series, const JoystickSlot& slot,
                                     const JoystickInput& input);

// Field n (from 0) of a binding split at every blank; nullptr for an empty binding or a missing
// field. New string.
char* hash2joy(const char* binding, int n);
// Key name of a keyboard binding ("keyboard 97+ctrl" gives "A"), or nullptr. New string.
char* sdl2gdk(const char* binding);
// Puts the binding's modifier prefixes before name ("Ctrl+Alt+Shift+A"); takes ownership of name.
char* modkeys(const char* binding, char* name);

// Text of a stored joystick code, or nullptr when it has none (an XInput button without a name).
char* joystick_code_text(uint64_t code, bool is_xinput);

// Field n of a joystick binding read as a hexadecimal number; a missing field reads 0.
uint64_t joystick_binding_field(const char* binding, int n);

// How read_input shows a stored binding in the row's columns 2 and 3.
struct BindingDisplay {
    bool change = false; // false: the row keeps what it shows
    std::string key;
    std::string device;
};

BindingDisplay display_binding(const char* value, bool hotkeys_mode, const JoystickSlot* slots);
// The same for 1.x: every term of the binding, joined by ", " (keys in the key column, their
// devices in the device column); a text that cannot be read shows as it stands. A value
// without "0x" is read as the emulator reads it, the 0.9.x way.
BindingDisplay display_binding_1x(const char* value, bool hotkeys_mode, const JoystickSlot* slots,
                                  ScancodeName names);
// The label of a scancode: its SDL name, or its number when SDL has no name for it.
std::string scancode_label(int scancode, ScancodeName names);
