/*
 * Loads the file at cfg_path into the option table, passing the two overclock flags from GuiState
 * through the parser and back.
 */
#include "settings/configuration.h"

#include "platform/bounded_file.h"
#include "settings/emulator_cfg.h"
#include "shell/gui_state.h"

int read_cfg(GuiState* gui) {
    if (gui->cfg_path == nullptr)
        return 0;
    gsize length = 0;
    g_autofree gchar* text = read_regular_file(gui->cfg_path, kCfgSizeLimit, &length);
    if (text == nullptr)
        return 0;
    // Seeded from the current state because the parser only raises these flags.
    CfgFlags flags;
    flags.has_nes_overclock = gui->has_nes_overclock;
    flags.has_md_overclock = gui->has_md_overclock;
    parse_cfg_text(text, length, gui->option_values, &flags);
    gui->has_nes_overclock = flags.has_nes_overclock;
    gui->has_md_overclock = flags.has_md_overclock;
    return 1;
}
