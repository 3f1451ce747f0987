// Where the front-end keeps its preferences, and how the file is replaced safely.
#pragma once

#include <glib.h>

// $XDG_CONFIG_HOME/rovena/rovena.ini.
gchar* prefs_file_path();

// $XDG_DATA_HOME/rovena/history.ini: what was played, and the favourites.
gchar* history_file_path();

// Replaces `path` with `length` bytes of `data` so that a reader sees either the old file or
// the whole new one: the bytes go into a temporary file of the same folder with `mode`, are
// flushed to the disk, and the temporary file is renamed over `path`. The folder is created
// with mode 0700 when missing. On failure the old file is untouched, no temporary file is
// left behind, and `error` says why. A file-size limit fails it the same way: SIGXFSZ is
// ignored while it writes.
bool write_file_atomically(const char* path, const char* data, gsize length, int mode,
                           GError** error);

// Removes the temporary copies that write_file_atomically makes for `path` ("<name>.XXXXXX" in
// its folder: six letters or digits) and that an interrupted write left there: regular files
// of this user only, never links. Returns how many it removed. Call it when no write of the
// same file is under way.
int remove_stale_temporaries(const char* path);

// True when `name` is a temporary copy's name for the file named `base`.
bool is_temporary_name(const char* name, const char* base);
