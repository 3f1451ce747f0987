// Which options the installed emulator has. An unrecognised option on its command line is
// fatal to the emulator, so the front-end only passes what the emulator's own configuration
// file holds: every version writes every setting it knows into that file.
#pragma once

#include <glib.h>

// The set of option names (without "-") the configuration held: the keys of `option_values`
// right after the configuration was read. New set; its strings are copies kept in one block,
// stored in `*block` (freed with g_free once the set is gone): a 1.x configuration has over
// 7,000 options.
GHashTable* configuration_names(GHashTable* option_values, gchar** block);

// Whether the emulator knows the full option name (with "-"). Without a set, nothing was read
// to judge by, and every option counts as known.
bool emulator_knows(GHashTable* known, const char* full_name);

// The name an option is read and passed under. The emulator renamed "<module>.pixshader" to
// "<module>.shader" and keeps the old name only as an alias that its file never holds, so the
// old name becomes the new one when the configuration has the new one and lacks the old.
// Every other name stays. New string; nullptr for nullptr.
gchar* emulator_option_name(GHashTable* known, const char* full_name);

// The name a full option name from the preferences file is restored under: its
// emulator_option_name, or nullptr when the emulator lacks it and it must be dropped.
gchar* restorable_option_name(GHashTable* known, const char* full_name);
