// The record of the emulator's options: the value of every option the configuration holds or
// the user set, which of them this run of the front-end changed (they go on the next command
// line and into the preferences) and where each change came from. Every reader and writer of
// these tables goes through here, but the configuration's parser (settings/emulator_cfg.h),
// which fills the values, so the two forms of a name ("-nes.xscale" for the command line and
// the changed set, "nes.xscale" for the values) meet in one place.
#pragma once

#include <glib.h>

#include <map>
#include <string>
#include <vector>

#include "settings/option_origin.h"

// The three tables of GuiState (option_values, changed_options, option_origins), borrowed.
struct OptionRecord {
    GHashTable* values = nullptr;  // key ("nes.xscale") -> value text or null, both owned
    GHashTable* changed = nullptr; // set of full names ("-nes.xscale"), owned
    GHashTable* origins = nullptr; // full name -> OptionOrigin; nullptr when not kept
};

// A name in its key form, as the configuration file writes it ("filesys.path_pgconfig"). A
// plain string is always a full name, with its "-".
struct OptionKey {
    const char* text;
};

// The table `option_values`: string keys and string values, both freed by the table.
GHashTable* new_option_values();
// The set `changed_options`: each key is its own value and is freed once.
GHashTable* new_changed_options();
// The three tables, empty; free_option_record destroys them and leaves nullptr behind.
OptionRecord new_option_record();
void free_option_record(OptionRecord* record);

// The stored value of an option (nullptr when there is none, or it has no value).
const char* stored_value(const OptionRecord& record, const char* full_name);
const char* stored_value(const OptionRecord& record, OptionKey key);
// True when the values hold the option at all; *value (when given) receives its text, which
// is nullptr for a configuration line without a value.
bool find_stored_value(const OptionRecord& record, const char* full_name, const char** value);

// Forgets every stored value (the configuration is read again); the changes stay marked.
void clear_stored_values(const OptionRecord& record);

// Stores a value without counting it as a change: a widget being filled from the record, a
// value the emulator's own configuration holds.
void store_option_value(const OptionRecord& record, const char* full_name, const char* value);

// A change: the option's value (copied; nullptr stores an option without a value), the option
// among the changed ones and the change's origin.
void record_option_change(const OptionRecord& record, const char* full_name, const char* value,
                          OptionOrigin origin);
// The option among the changed ones with its stored value as it is.
void mark_option_changed(const OptionRecord& record, const char* full_name, OptionOrigin origin);

bool is_option_changed(const OptionRecord& record, const char* full_name);
OptionOrigin change_origin(const OptionRecord& record, const char* full_name);

// Forgets a change, or all of them; the stored values stay.
void drop_option_change(const OptionRecord& record, const char* full_name);
void drop_option_changes(const OptionRecord& record);

// The full names of the changed options in byte order, so the same changes always give the
// same command line and the same file. Valid until the record changes.
std::vector<const char*> changed_option_names(const OptionRecord& record);

// A source of values that the emulator puts above the record's for a game: an override file it
// reads at load (a module's, a game's). Keys in the key form, as such a file writes them.
struct OptionLayer {
    std::string source; // what the user is told it is: the file's path
    std::map<std::string, std::string> values;
};

// An option's value in effect and where it comes from: the last of `layers` (the lowest first)
// that sets it, else the record's own value (layer nullptr).
struct EffectiveValue {
    const char* value = nullptr;
    const OptionLayer* layer = nullptr;
};
EffectiveValue effective_value(const OptionRecord& record,
                               const std::vector<const OptionLayer*>& layers,
                               const char* full_name);
