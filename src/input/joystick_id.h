// Joystick unique ids, computed the way the emulator computes them, so that bindings match.
#pragma once

#include <cstdint>

#include "input/joystick_slot.h"

// What identification needs to know of a device, taken from SDL by the caller.
struct JoystickInfo {
    const char* guid = ""; // SDL_JoystickGetGUIDString text, 32 hexadecimal digits
    int xinput_type = -1;  // XInput capabilities, -1 when unknown
    int xinput_subtype = -1;
    int axes = 0;
    int hats = 0;
    int buttons = 0;
};

// MD5 of the four counts as little-endian 32-bit integers, folded to 64 bits.
uint64_t CalcOldStyleID(int32_t axes, int32_t balls, int32_t hats, int32_t buttons);

// An all-zero GUID marks an XInput controller.
bool is_xinput_guid(const char* guid);

// The id of an XInput controller from its capabilities type and subtype.
uint64_t xinput_unique_id(int type, int subtype);

// Sets the old-style id of slots[index] from the device's counts (the ball count is always 0).
int GetJoy(int index, const JoystickInfo& info, JoystickSlot* slots);

// Sets unique_id and is_xinput of slots[index] from the device description and makes the id
// distinct from slots 0 to index-1. The other fields are the caller's.
void identify_joystick(int index, const JoystickInfo& info, JoystickSlot* slots);

// Equal ids between slots[index] and the slots before it: the earlier slot moves up.
void CheckDuplicates(int index, JoystickSlot* slots);
// Equal XInput ids between slots[index] and the slots before it: slots[index] moves up.
void CheckDuplicatesXInput(int index, JoystickSlot* slots);

// Index of the first of the nine slots with that SDL joystick id, or -1.
int GetControllerIndex(int32_t joystick_id, const JoystickSlot* slots);

// Empties a slot: no device, id 1, no name (the name is freed).
void clear_joystick_slot(JoystickSlot* slot);
