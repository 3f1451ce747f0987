// Key names of SDL 2 scancodes, from SDL itself.
#pragma once

// SDL_GetScancodeName; "" for a code without a name or outside SDL's range.
const char* sdl_scancode_name(int scancode);
