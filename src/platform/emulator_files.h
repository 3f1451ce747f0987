// Where the emulator and its files are, and how it is started. Everything here differs
// between operating systems.
#pragma once

#include <glib.h>

#include <string>

// True for an existing regular file the user may execute.
bool is_executable_file(const char* path);

// Looks for the emulator "mednafen": the front-end's own folder, then the current folder,
// then PATH. Returns the full path, or nullptr.
gchar* find_emulator();

// The folder part of an emulator path, or nullptr when the path has none. For a link this is
// the link's folder, not its target's.
gchar* emulator_folder(const char* bin_path);

// The path of one of the emulator's files ("stdout.txt", its configuration) in its home.
gchar* emulator_folder_file(const char* folder, const char* name);

// A folder setting of the emulator ("filesys.path_firmware") as a path: its value when it is
// absolute, else that value below the home; `fallback` when the value is empty.
std::string emulator_folder_setting(const std::string& home, const char* value,
                                    const char* fallback);

// True when `path` is, or lies under, a folder of the system's own installation (/usr, /bin,
// /sbin, /opt, /snap), whoever may write there.
bool is_system_folder(const char* path);

// The home rule: the emulator's folder is its home when it is the user's own (writable and
// not a system folder); otherwise `mednafen_home_env` when set and not empty, else
// `<user_home>/.mednafen`, where the emulator keeps its files by default. New string.
gchar* choose_emulator_home(const char* emulator_folder, bool folder_writable,
                            const char* mednafen_home_env, const char* user_home);

// The home rule applied to this process: the folder's access rights, $MEDNAFEN_HOME, $HOME.
gchar* emulator_home_of(const char* emulator_folder);

// Creates the home when it is missing (mode 0700). False, with the reason, when it cannot be
// made or something other than a folder stands there.
bool ensure_emulator_home(const char* home, GError** error);

// True when the file at `a` was modified after the one at `b` (links followed); false when
// either is missing.
bool modified_after(const char* a, const char* b);

// Starts the emulator with `argv` (argv[0] is its path) without a shell: MEDNAFEN_HOME names
// `home`, so it keeps its configuration there, and its standard output and error go into the
// home's "stdout.txt". That file is truncated when it is a regular file and made anew when it
// is a link (never followed), a FIFO, a device or a socket; *replaced tells whether it was. A
// folder there is an error. The child is
// not reaped: watch it.
bool spawn_emulator(const char* const* argv, const char* home, GPid* pid, bool* replaced,
                    GError** error);

// How the one run without arguments ended.
enum class FirstRun { ended, timed_out, not_started };

// Runs the emulator once without arguments and waits for it at most `limit_ms`; a run that
// takes longer is ended (SIGTERM, then SIGKILL). *replaced as for spawn_emulator.
FirstRun run_emulator_once(const char* bin_path, const char* home, int limit_ms, bool* replaced);

// Exit status of a reaped child as the front-end counts it: a child ended by a signal is a
// failure.
int emulator_exit_code(int wait_status);

// The signal that ended a reaped child, or 0 when it exited.
int emulator_end_signal(int wait_status);

// "Mednafen завершился по сигналу N (<the system's name of it>)." New string.
gchar* signal_end_text(int signal);
