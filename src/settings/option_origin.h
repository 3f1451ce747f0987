// Where the value of a changed option came from, for showing the next command line.
#pragma once

#include <glib.h>

enum class OptionOrigin {
    unknown = 0,
    changed_now = 1, // the user changed it in this run of the front-end
    restored = 2,    // the preferences file brought it back at start-up
    after_run = 3,   // passed again after every successful run (full screen, cheats)
};

// The table `option_origins`: full name (with "-", owned) -> origin.
GHashTable* new_option_origins();
void note_option_origin(GHashTable* origins, const char* full_name, OptionOrigin origin);
OptionOrigin option_origin(GHashTable* origins, const char* full_name);
// The note the command-line view puts beside an option of this origin ("" for unknown).
const char* option_origin_text(OptionOrigin origin);
