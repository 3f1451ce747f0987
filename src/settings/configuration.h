// The emulator's configuration file read into the option record.
#pragma once

#include <glib.h>

struct GuiState;

// A configuration is well under a megabyte (a full one of 1.x is 0.6 MB); a file far beyond
// that is not one, and is not read.
constexpr gsize kCfgSizeLimit = 16 * 1024 * 1024;

// Adds the lines of the file named by cfg_path to option_values; 0 when it cannot be read.
int read_cfg(GuiState* gui);
