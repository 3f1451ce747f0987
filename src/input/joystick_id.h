// Joystick unique ids, computed the way the emulator computes them, so that bindings match.
#pragma once

#include <cstdint>
#include <string>

#include "input/joystick_slot.h"

// MD5 of the four counts as little-endian 32-bit integers, folded to 64 bits.
uint64_t CalcOldStyleID(int32_t axes, int32_t balls, int32_t hats, int32_t buttons);

// The id of an XInput controller from its capabilities type and subtype.
uint64_t xinput_unique_id(int type, int subtype);

// The 0.9.x id of a device: from the evdev counts (stick axes, hats, joydev buttons), or from
// the joydev counts alone when the evdev node could not be read; the XInput id for XInput.
uint64_t old_style_id(const JoystickDescription& device);

// The 1.x id: bus, vendor, product, version, joydev axes and buttons as big-endian 16-bit
// numbers, then four zero bytes.
void new_style_id(const JoystickDescription& device, uint64_t* hi, uint64_t* lo);
// "0x" and 32 lower-case hex digits; "0x0" for an id that is all zero, as the emulator writes.
std::string new_style_id_text(uint64_t hi, uint64_t lo);

// Fills slots 0 to count-1 from the devices in the emulator's order: names, both ids, XInput.
// A device whose id equals an earlier one's moves up by one until it is unique, as in the
// emulator, where the later device moves; in the 1.x id the last 64 bits count up.
void identify_joysticks(const JoystickDescription* devices, int count, JoystickSlot* slots);

// Empties a slot: no device, id 1, no name (the name is freed). The node is the caller's.
void clear_joystick_slot(JoystickSlot* slot);
