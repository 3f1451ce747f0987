// Physical keys as the 1.x emulator binds them: SDL 2 scancodes, whatever the keyboard layout.
#pragma once

// Scancodes the emulator accepts in a binding are 0 to 511.
constexpr int kScancodeLimit = 512;

// The SDL 2 scancode of a Linux evdev key code (SDL's own Linux table); 0 when there is none.
int evdev_to_scancode(int evdev_code);

// The scancode of a key press from the X server, whose keycodes are the evdev codes plus 8;
// 0 when there is none.
int hardware_keycode_to_scancode(unsigned hardware_keycode);

// Control, Shift, Alt and GUI keys, left and right, which are held for a command key.
bool is_modifier_scancode(int scancode);
