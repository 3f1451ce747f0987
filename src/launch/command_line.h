// The emulator's command line: the changed options with their values, the fixed debug level,
// the netplay connection switch and the game. The process is started from the argument vector;
// the single-string form is what the front-end log shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct LaunchCommand {
    std::string program; // the emulator's path
    // Changed options in the order they are passed: full name (with "-") and value text.
    // An option without a value passes an empty one, so every name keeps exactly one value.
    std::vector<std::pair<std::string, std::string>> options;
    bool connect = false;  // the "connect" check button
    bool autostep = false; // "-debugger.autostepmode": the debugger starts, nobody connects
    std::string game;
};

// Whether "-connect" is passed: asked for, and the emulator does not stop in its debugger.
bool connect_requested(const LaunchCommand& command);

// The arguments, program first: each option's name and value, "-psx.dbg_level" "0",
// "-connect" when it applies, the game.
std::vector<std::string> command_arguments(const LaunchCommand& command);

// The same arguments as one string: the program and every value and the game in double quotes
// (nothing escaped inside them). With `mask_secrets` the values of "-netplay.password" and
// "-netplay.gamekey" are replaced by asterisks, for showing.
std::string command_string(const LaunchCommand& command, bool mask_secrets);

// The arguments as command_arguments gives them, with the values of "-netplay.password" and
// "-netplay.gamekey" replaced by kSecretMask, for showing.
std::vector<std::string> shown_arguments(const LaunchCommand& command);

// What the shown command line has in place of a secret value.
extern const char kSecretMask[];

// One argument as a POSIX shell reads it back: as it stands when it holds only characters no
// shell treats specially, else in single quotes (g_shell_quote).
std::string shell_word(const std::string& argument);

// The arguments as one shell command line: their shell words joined by single blanks.
std::string shell_line(const std::vector<std::string>& arguments);

// The game as the command line passes it: always absolute, so that a relative path beginning
// with "-" can never be read as an option. A relative `path` is taken below `current_folder`.
std::string absolute_game_path(const std::string& path, const std::string& current_folder);
