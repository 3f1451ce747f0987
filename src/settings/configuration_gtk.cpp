#include "settings/configuration.h"

#include "platform/bounded_file.h"
#include "settings/emulator_cfg.h"
#include "shell/gui_state.h"

namespace {

// A configuration is well under a megabyte; a file far beyond that is not one.
constexpr gsize kCfgLimit = 256 * 1024 * 1024;

} // namespace

int read_cfg(GuiState* gui) {
    if (gui->cfg_path == nullptr)
        return 0;
    gsize length = 0;
    g_autofree gchar* text = read_regular_file(gui->cfg_path, kCfgLimit, &length);
    if (text == nullptr)
        return 0;
    CfgFlags flags;
    flags.has_nes_overclock = gui->has_nes_overclock;
    flags.has_md_overclock = gui->has_md_overclock;
    parse_cfg_text(text, length, gui->option_values, &flags);
    gui->has_nes_overclock = flags.has_nes_overclock;
    gui->has_md_overclock = flags.has_md_overclock;
    return 1;
}
