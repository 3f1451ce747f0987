#include <SDL_main.h>

#include "shell/gui_state.h"
#include "shell/startup.h"

int SDL_main(int argc, char* argv[]) {
    GuiState gui;
    int status = start_up(&gui, &argc, &argv, embedded_documents());
    if (status != 0)
        return status;
    present_main_window(&gui);
    return run_main_loop();
}

int main(int argc, char* argv[]) { return SDL_main(argc, argv); }
