// Where the emulator and its files are, and how it is started. Everything here differs
// between operating systems.
#pragma once

#include <glib.h>

// True for an existing regular file the user may execute.
bool is_executable_file(const char* path);

// Looks for the emulator "mednafen": the front-end's own folder, then the current folder,
// then PATH. Returns the full path, or nullptr.
gchar* find_emulator();

// The folder part of an emulator path, or nullptr when the path has none.
gchar* emulator_folder(const char* bin_path);

// The path of one of the emulator's files ("stdout.txt", "mednafen-09x.cfg") in its folder.
gchar* emulator_folder_file(const char* folder, const char* name);

// Starts the emulator with `argv` (argv[0] is its path) without a shell: MEDNAFEN_HOME names
// its folder, so it keeps its configuration there, and its standard output and error go into
// that folder's "stdout.txt", truncated first. The child is not reaped: watch it.
bool spawn_emulator(const char* const* argv, GPid* pid, GError** error);

// Runs the emulator once without arguments and waits for it to end.
void run_emulator_once(const char* bin_path);

// Exit status of a reaped child as the front-end counts it: a child ended by a signal is a
// failure.
int emulator_exit_code(int wait_status);
