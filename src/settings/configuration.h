// The emulator's configuration file read into the option record.
#pragma once

struct GuiState;

// Adds the lines of the file named by cfg_path to option_values; 0 when it cannot be read.
int read_cfg(GuiState* gui);
