// Where the front-end keeps what it finds out and looks for what the user gives it.
#pragma once

#include <glib.h>

// The default folder of the game databases: $XDG_DATA_HOME/rovena/dat.
gchar* default_dat_folder();

// The identification cache: $XDG_CACHE_HOME/rovena/identify.cache.
gchar* identify_cache_path();
