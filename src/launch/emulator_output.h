// What the emulator leaves in its output file after a run.
#pragma once

#include <glib.h>

// The error line of an output text: split at "\n", the next-to-last piece (for a text ending
// with a line feed, its last line), without a trailing "\r". nullptr when the split gives two
// pieces or fewer. New string.
gchar* emulator_error_line(const char* text);

// Reads an output file. Up to `limit` bytes it is read whole; of a longer file only the end
// is kept, from the first line that starts within the last `limit` bytes, and *truncated is
// set. nullptr when the file cannot be read.
gchar* read_emulator_output(const char* path, gsize limit, bool* truncated);
