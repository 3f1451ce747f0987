/*
 * Turns a LaunchCommand into the argument vector the process gets and into text forms for showing.
 * command_arguments and command_string each build the same sequence on their own, so a change to
 * the order or the fixed arguments has to be made in both. shown_arguments masks secrets in a
 * finished vector.
 */
#include "launch/command_line.h"

#include <glib.h>

#include <cstring>

// The mask has a fixed length, so it does not reveal how long the secret is.
const char kSecretMask[] = "********";

namespace {

// Names are compared whole, with their leading "-". Both masking functions rely on this list.
bool is_secret(const std::string& name) {
    return name == "-netplay.password" || name == "-netplay.gamekey";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

bool connect_requested(const LaunchCommand& command) {
    return command.connect && !command.autostep;
}

std::vector<std::string> command_arguments(const LaunchCommand& command) {
    std::vector<std::string> args;
    // The 5 are the program, the debug level's name and value, "-connect" and the game.
    args.reserve(command.options.size() * 2 + 5);
    args.push_back(command.program);
    for (const auto& [name, value] : command.options) {
        args.push_back(name);
        args.push_back(value);
    }
    args.push_back("-psx.dbg_level");
    args.push_back("0");
    if (connect_requested(command))
        args.push_back("-connect");
    args.push_back(command.game);
    return args;
}

std::vector<std::string> shown_arguments(const LaunchCommand& command) {
    // Depends on command_arguments putting the options directly after the program: the value of
    // option 1 is args[4].
    std::vector<std::string> args = command_arguments(command);
    // Option i's name is argument 1 + 2i, its value the one after it.
    for (size_t i = 0; i < command.options.size(); ++i)
        if (is_secret(command.options[i].first))
            args[2 + 2 * i] = kSecretMask;
    return args;
}

std::string command_string(const LaunchCommand& command, bool mask_secrets) {
    std::string line = quoted(command.program);
    for (const auto& [name, value] : command.options) {
        line += " " + name + " ";
        line += quoted(mask_secrets && is_secret(name) ? kSecretMask : value);
    }
    line += " -psx.dbg_level \"0\"";
    if (connect_requested(command))
        line += " -connect";
    line += " " + quoted(command.game);
    return line;
}

std::string shell_word(const std::string& argument) {
    // An empty argument must be quoted as '', or it would vanish from the line.
    bool plain = !argument.empty();
    // strchr also finds the terminating zero of its list, hence the separate test for 0.
    for (unsigned char c : argument)
        plain = plain && c != 0 && (g_ascii_isalnum(c) || strchr("_@%+=:,./-", c) != nullptr);
    if (plain)
        return argument;
    g_autofree gchar* quoted = g_shell_quote(argument.c_str());
    return quoted;
}

std::string shell_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        // shell_word never returns an empty string, so the line is empty only before the first
        // argument.
        if (!line.empty())
            line += ' ';
        line += shell_word(argument);
    }
    return line;
}

std::string absolute_game_path(const std::string& path, const std::string& current_folder) {
    // An empty path means no game and must not turn into the folder itself.
    if (path.empty() || g_path_is_absolute(path.c_str()))
        return path;
    g_autofree gchar* joined = g_build_filename(current_folder.c_str(), path.c_str(), nullptr);
    return joined;
}
