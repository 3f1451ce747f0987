// Reading what the emulator leaves beside itself: the version line of its output file and the
// lines of its configuration file. Pure: no widgets.
#pragma once

#include <glib.h>

#include "platform/emulator_series.h"
#include "settings/option_record.h"

// The version text of the output file's first line ("Starting Mednafen 0.9.48" gives
// "Mednafen 0.9.48"), or nullptr when the line is missing or names no acceptable version.
// A 0.9.x text is judged by its bytes' positions, as the emulator's own version text lays them
// out (0.9.39 and later); a text whose first number is 1 or more must read N.N.N[.N], with an
// optional "-SUFFIX", and be at least 1.21.0. `series`, when given, receives the family of an
// accepted version, or none.
gchar* accepted_version(const char* stdout_text, EmulatorSeries* series = nullptr);

struct CfgFlags {
    bool has_nes_overclock = false;
    bool has_md_overclock = false;
};

// Adds every option line of a configuration text to `values` (a table of new_option_values:
// name without "-" -> value, both owned by the table; a line without a space gives a name with a
// null value). Empty lines and lines starting with ";" are skipped, nothing is trimmed, and a later
// line of a name wins. Never clears the table or the flags. A NUL byte ends the text of its own
// line only.
void parse_cfg_text(const char* text, gsize length, GHashTable* values, CfgFlags* flags);
// The same for a text that ends at its first NUL byte.
void parse_cfg_text(const char* text, GHashTable* values, CfgFlags* flags);
