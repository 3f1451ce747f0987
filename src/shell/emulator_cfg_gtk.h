// The emulator's configuration file and version line, as start-up and the input dialog use them.
#pragma once

#include <glib.h>

#include "shell/emulator_series.h"

struct GuiState;

// A configuration is well under a megabyte (a full one of 1.x is 0.6 MB); a file far beyond
// that is not one, and is not read.
constexpr gsize kCfgSizeLimit = 16 * 1024 * 1024;

// Full path of the configuration file of that version family in the emulator's home
// ("mednafen-09x.cfg" or "mednafen.cfg"), or nullptr when it is not a file.
gchar* get_cfg(const char* home, EmulatorSeries series, GuiState* gui);
// 1 when the output text names an acceptable version (reported in the log and "sbversion").
int check_version(const char* stdout_text, GuiState* gui);
// Adds the lines of the file named by cfg_path to option_values; 0 when it cannot be read.
int read_cfg(GuiState* gui);
