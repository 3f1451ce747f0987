// The emulator's configuration file and version line, as start-up finds them.
#pragma once

#include <glib.h>

#include "platform/emulator_series.h"

struct GuiState;

// Full path of the configuration file of that version family in the emulator's home
// ("mednafen-09x.cfg" or "mednafen.cfg"), or nullptr when it is not a file.
gchar* get_cfg(const char* home, EmulatorSeries series, GuiState* gui);
// 1 when the output text names an acceptable version (reported in the log and "sbversion").
int check_version(const char* stdout_text, GuiState* gui);
