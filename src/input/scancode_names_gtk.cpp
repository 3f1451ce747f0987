#include "input/scancode_names.h"

#include <SDL.h>
#include <gmodule.h>

#include "input/scancodes.h"
#include "platform/loaded_libraries.h"

namespace {

using ScancodeNameFunction = const char* (*)(SDL_Scancode);

// SDL is loaded the first time a key name is asked for and kept for the rest of the run: the
// window comes up without its libraries.
ScancodeNameFunction scancode_name_function() {
    static ScancodeNameFunction function = [] {
        ScancodeNameFunction found = nullptr;
        GModule* sdl = g_module_open(
            kSdlLibrary, static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
        gpointer symbol = nullptr;
        if (sdl != nullptr && g_module_symbol(sdl, "SDL_GetScancodeName", &symbol)) {
            g_module_make_resident(sdl);
            found = reinterpret_cast<ScancodeNameFunction>(symbol);
        } else {
            g_warning("%s: %s", kSdlLibrary, g_module_error());
            if (sdl != nullptr)
                g_module_close(sdl);
        }
        return found;
    }();
    return function;
}

} // namespace

const char* sdl_scancode_name(int scancode) {
    // Needs no SDL_Init: the names are a table inside SDL.
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES || scancode >= kScancodeLimit)
        return "";
    ScancodeNameFunction name = scancode_name_function();
    return name != nullptr ? name(static_cast<SDL_Scancode>(scancode)) : "";
}
