// The command-line view's copy: any arguments, quoted for the shell, are read back by a POSIX
// shell's rules (g_shell_parse_argv) as the same arguments.
#include <glib.h>

#include <string>
#include <vector>

#include "fuzz_target.h"
#include "launch/command_line.h"

int fuzz_shell_line(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::vector<std::string> args;
    while (!in.empty() && args.size() < 16)
        args.push_back(in.piece('\0'));
    const std::string line = shell_line(args);
    if (args.empty()) {
        FUZZ_CHECK(line.empty());
        return 0;
    }
    int count = 0;
    gchar** words = nullptr;
    FUZZ_CHECK(g_shell_parse_argv(line.c_str(), &count, &words, nullptr));
    FUZZ_CHECK(size_t(count) == args.size());
    for (size_t i = 0; i < args.size(); ++i)
        FUZZ_CHECK(args[i] == words[i]);
    g_strfreev(words);
    return 0;
}
