// How many folders the front-end may watch for changes.
#pragma once

#include <cstddef>

// Folder watches (inotify on Linux) are a limit shared by every program of the user: the game
// list takes at most an eighth of it, and never more than kFolderWatchMax. When the limit cannot
// be read, the old kernel default of 8192 is assumed.
constexpr size_t kFolderWatchMax = 4096;
size_t folder_watch_limit();

// A test seam: when not 0, the bound instead of the system's share.
extern size_t folder_watch_limit_for_tests;

// The same from the text of /proc/sys/fs/inotify/max_user_watches (nullptr: unreadable).
size_t folder_watch_limit_of(const char* max_user_watches);
