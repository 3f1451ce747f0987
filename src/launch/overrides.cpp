/*
 * Decides which override file, if any, sets a given option. overriding_file takes the candidate
 * paths from override_files, and names_in reads and parses each path once, keeping its set of
 * names in read_. The values in the files are not looked at: the presence of a name is enough.
 */
#include "launch/overrides.h"

#include <glib.h>

#include <cstring>
#include <utility>

#include "platform/bounded_file.h"

namespace {

std::string join(const std::string& folder, const std::string& name) {
    g_autofree gchar* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
    return path;
}

} // namespace

std::vector<std::string> override_files(const OverrideContext& context,
                                        const std::string& full_name) {
    std::string module = option_module(full_name);
    // The emulator reads only the files of the module that loads the game: another module's
    // option is passed and left alone (a NES option while a Game Boy game runs).
    if (!module.empty() && !context.game_module.empty() && module != context.game_module)
        return {};
    // An option of no module follows the game: with game module "nes" the first candidate is
    // "nes.cfg" in the home folder.
    if (module.empty())
        module = context.game_module;
    if (module.empty() || context.home.empty())
        return {};
    // The order matters: overriding_file lets the last match win, so the per-game file must come
    // after the module file.
    std::vector<std::string> files{join(context.home, module + ".cfg")};
    std::string base = game_file_base(context.game_path);
    if (!base.empty() && !context.pgconfig.empty())
        files.push_back(join(context.pgconfig, base + "." + module + ".cfg"));
    return files;
}

std::set<std::string> override_setting_names(const char* text, size_t length) {
    std::set<std::string> names;
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* eol = static_cast<const char*>(memchr(line, '\n', size_t(end - line)));
        if (eol == nullptr)
            eol = end;
        const char* name_end = line;
        while (name_end < eol && *name_end != ' ' && *name_end != '\t' && *name_end != '\r')
            ++name_end;
        // A line that starts with a blank gives an empty name and is skipped; "nes.x 1" gives
        // "nes.x".
        if (name_end > line && line[0] != ';')
            names.emplace(line, size_t(name_end - line));
        line = eol + 1;
    }
    return names;
}

const std::set<std::string>& OverrideFiles::names_in(const std::string& path) {
    auto found = read_.find(path);
    if (found != read_.end())
        return found->second;
    gsize length = 0;
    bool truncated = false;
    g_autofree gchar* text = read_file_head(path.c_str(), kOverrideReadLimit, &length, &truncated);
    std::set<std::string> names;
    if (text != nullptr) {
        // Of a cut file the last line may be cut too: only whole lines count.
        if (truncated) {
            // For "a 1\nb 2\nc" the last newline is at 7, so "a 1\nb 2" is kept; with no newline
            // nothing is.
            const char* last = g_strrstr_len(text, gssize(length), "\n");
            length = last != nullptr ? gsize(last - text) : 0;
        }
        names = override_setting_names(text, length);
    }
    // An unreadable file is stored as an empty set, so it is not tried again. The returned
    // reference stays valid because later insertions do not move a map's elements.
    return read_.emplace(path, std::move(names)).first->second;
}

std::string OverrideFiles::overriding_file(const std::string& full_name) {
    // Option names may start with "-", the names in the files do not: "-nes.x" is looked up as
    // "nes.x".
    const char* key = full_name.c_str() + (!full_name.empty() && full_name[0] == '-' ? 1 : 0);
    std::string winner;
    for (const std::string& file : override_files(context_, full_name))
        if (names_in(file).count(key) != 0)
            winner = file;
    return winner;
}
