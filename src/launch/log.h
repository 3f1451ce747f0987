// The two log buffers: 1 is the front-end log, 2 the emulator log.
#pragma once

struct GuiState;

constexpr int kFrontendLog = 1;
constexpr int kEmulatorLog = 2;

// Inserts the text at the cursor of each buffer the mask selects, front-end log first.
// Text that is not valid UTF-8 is shown with replacement characters.
void print_log(const char* text, int mask, GuiState* gui);

// Removes all text of each buffer the mask selects.
void delete_log(int mask, GuiState* gui);

// Notes in the front-end log that the emulator's output file in `home` was not a regular file
// (a link, a FIFO…) and was replaced by a new one.
void log_replaced_output(const char* home, GuiState* gui);
