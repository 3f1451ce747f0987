// XInput capabilities of an opened joystick. Only some SDL builds can report them.
#pragma once

struct _SDL_Joystick;

// The XInput device type of an opened joystick, or -1 when it cannot be had.
int joystick_xinput_type(_SDL_Joystick* joystick);
// The XInput device subtype of an opened joystick, or -1 when it cannot be had.
int joystick_xinput_subtype(_SDL_Joystick* joystick);
