#include "input/scancode_names.h"

#include <SDL.h>

#include "input/scancodes.h"

const char* sdl_scancode_name(int scancode) {
    // Needs no SDL_Init: the names are a table inside SDL.
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES || scancode >= kScancodeLimit)
        return "";
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}
