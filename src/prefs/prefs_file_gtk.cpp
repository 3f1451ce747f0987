#include "prefs/prefs.h"

#include "shell/gui_state.h"

// Not written yet: nothing is remembered between runs.
GKeyFile* load_prefs(GuiState*) { return nullptr; }
void load_emu_options(GKeyFile* prefs, GuiState*) {
    if (prefs != nullptr)
        g_key_file_free(prefs);
}
void save_prefs(GuiState*) {}
