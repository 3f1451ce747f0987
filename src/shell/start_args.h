// The front-end's own command line: `rovena [--help | --version] [[--] FILE]`.
#pragma once

#include <string>
#include <vector>

struct StartArgs {
    enum class Action { run, help, version, fail };
    Action action = Action::run;
    std::string file;  // run: the game to open, an absolute path; "" for none
    std::string error; // fail: what was wrong, one line without its line end
};

// Reads the arguments after the program's name, GTK's own options already taken out. A
// relative file is taken from `cwd`. The file must be a readable regular file (a link to one
// is fine); a folder, a FIFO, a device, a missing or unreadable file is an error. After "--"
// every argument is a file, also one whose name begins with "-".
StartArgs read_start_args(const std::vector<std::string>& args, const char* cwd);

// What --help prints, and --version.
extern const char kStartHelp[];
extern const char kStartVersion[];
