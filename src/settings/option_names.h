// How a bound widget's builder id names the emulator option it edits.
#pragma once

#include <glib.h>

// The option prefix of a system: the emulator's module name with its "-". Two systems are
// listed under other ids than their modules: "-snesfaust" is "-snes_faust" and "-pcefast" is
// "-pce_fast". New string; nullptr when no system is given.
gchar* system_prefix(const char* system_id);

// Full option name (with its "-") edited by a widget whose builder id is `cname`: an id
// beginning with "." is the tail of the selected system's option, any other id is the name
// itself. New string; nullptr when there is no id, or for a "." id while no system is selected.
gchar* full_option_name(const char* cname, const char* system_id);

// The option_values key of a full option name: the name without its "-".
inline const char* option_key(const char* full_name) {
    return full_name[0] != '\0' ? full_name + 1 : full_name;
}

// A system id without its "-" ("-nes" -> "nes"), as the system's objects other than its page
// are named in the documents.
inline const char* system_key(const char* system_id) {
    return option_key(system_id);
}
