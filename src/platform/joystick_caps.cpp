#include "platform/joystick_caps.h"

// Standard SDL 2 has no query for the XInput capabilities, so here both are unknown, which gives
// an XInput-looking device the fallback id.
int joystick_xinput_type(_SDL_Joystick*) {
    return -1;
}

int joystick_xinput_subtype(_SDL_Joystick*) {
    return -1;
}
