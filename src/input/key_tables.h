// Key codes of bindings (the emulator's key-symbol numbers, 0 to 324), their names, the GDK
// keyval translation and the XInput button names.
#pragma once

#include <glib.h>

constexpr int kKeyCodes = 325;

// Name shown for a key code; nullptr for a code without a name (such keys cannot be bound).
const char* key_name(int code);

// Key code of a GDK keyval; the result may be a code without a name, or negative.
int gdk_to_sdl_keyval(guint keyval);

// Command keys are bound by the unshifted key: a shifted US-layout symbol gives the keyval of its
// unshifted key; any other keyval comes back unchanged.
guint unshifted_keyval(guint keyval);

// Shift, Control, Meta and Alt keys, which are held while a command key is pressed.
bool is_modifier_keyval(guint keyval);

// Name of an XInput button code as a new string, or nullptr for a code without a name.
char* xinput_map(int code);
