// What the emulator leaves in its output file after a run.
#pragma once

#include <glib.h>

#include <string>

// The error line of an output text: split at "\n", the next-to-last piece (for a text ending
// with a line feed, its last line), without a trailing "\r". nullptr when the split gives two
// pieces or fewer. New string.
gchar* emulator_error_line(const char* text);

// Reads an output file. Up to `limit` bytes it is read whole; of a longer file only the end
// is kept, from the first line that starts within the last `limit` bytes, and *truncated is
// set. nullptr when the file cannot be read.
gchar* read_emulator_output(const char* path, gsize limit, bool* truncated);

// A Russian explanation of one of the emulator's common error lines (an unknown file format, a
// game file it cannot open, a missing firmware file in `firmware_folder`, a sound or video
// device it cannot open); "" for any other line. `game` is the path the emulator was given.
std::string explain_emulator_error(const char* line, const char* game, const char* firmware_folder);
