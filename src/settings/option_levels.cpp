/*
 * Locates, reads, edits and deletes the override files that rank above the emulator's main
 * configuration. An option name yields a module and a game path yields a base name;
 * level_file_path joins these into a path, where an empty string means the level has no file.
 * read_level_file turns a path into a state and parsed lines, and level_layer flattens those lines
 * into a map for effective_value. write_level_setting goes through the same reader before it
 * edits, so contents that could not be read whole are never rewritten. No file contents are kept
 * between calls.
 */
#include "settings/option_levels.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/bounded_file.h"
#include "platform/prefs_path.h"

namespace {

// The emulator's modules: the prefixes of their settings and the names of their override files.
const char* const kModules[] = {"apple2", "cdplay", "demo",       "gb",  "gba",      "gg",   "lynx",
                                "md",     "nes",    "ngp",        "pce", "pce_fast", "pcfx", "psx",
                                "sms",    "snes",   "snes_faust", "ss",  "vb",       "wswan"};

// The returned string is a copy, made before g_autofree releases the GLib buffer.
std::string join(const std::string& folder, const std::string& name) {
    g_autofree gchar* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
    return path;
}

// File names need not be valid UTF-8. The display form is, but it may replace bytes, so it goes
// into messages and never back to the disk.
std::string shown_path(const std::string& path) {
    g_autofree gchar* shown = g_filename_display_name(path.c_str());
    return shown;
}

// The constant false lets callers report and leave in one statement; a null `error` drops the
// text.
bool fail(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
    return false;
}

// The file a write replaces: the path itself, or what its links name. Empty for a dangling
// link, which would otherwise be replaced by a file and stop pointing anywhere.
std::string write_target(const std::string& path, bool* dangling) {
    *dangling = false;
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. A path that does not exist yet
    // comes back as it is, so a new file can be created there.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    // realpath follows the whole chain of links, so a loop of links counts as dangling too.
    if (realpath(path.c_str(), resolved) == nullptr) {
        *dangling = true;
        return "";
    }
    return resolved;
}

} // namespace

std::string option_module(const std::string& full_name) {
    // Both name forms work: in "-nes.special" the search starts at 1, finds the dot at 4 and takes
    // the 3 characters "nes".
    size_t start = !full_name.empty() && full_name[0] == '-' ? 1 : 0;
    size_t dot = full_name.find('.', start);
    if (dot == std::string::npos)
        return "";
    std::string prefix = full_name.substr(start, dot - start);
    // The whole prefix must match, so "pce_fast.x" is never taken for "pce".
    for (const char* module : kModules)
        if (prefix == module)
            return prefix;
    return "";
}

std::string game_file_base(const std::string& game_path) {
    size_t slash = game_path.rfind(G_DIR_SEPARATOR);
    std::string name = slash == std::string::npos ? game_path : game_path.substr(slash + 1);
    // Just the last dot counts: "Game v1.2.nes" becomes "Game v1.2".
    size_t dot = name.rfind('.');
    // A name that is all extension (".nes") keeps it: there is no base without it.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string game_module_of(const std::string& game_path) {
    // Only extensions one module alone loads.
    static const struct {
        const char* extension;
        const char* module;
    } kExtensions[] = {
        {"nes", "nes"}, {"fds", "nes"},  {"unf", "nes"},  {"unif", "nes"},  {"nsf", "nes"},
        {"gb", "gb"},   {"gbc", "gb"},   {"cgb", "gb"},   {"sgb", "gb"},    {"gba", "gba"},
        {"agb", "gba"}, {"lnx", "lynx"}, {"ngp", "ngp"},  {"ngc", "ngp"},   {"ngpc", "ngp"},
        {"vb", "vb"},   {"vboy", "vb"},  {"ws", "wswan"}, {"wsc", "wswan"}, {"gg", "gg"},
        {"sms", "sms"}, {"md", "md"},    {"gen", "md"},   {"smd", "md"},
    };
    size_t slash = game_path.rfind(G_DIR_SEPARATOR);
    size_t dot = game_path.rfind('.');
    // A dot before the last separator belongs to a folder: in "/roms.old/game" the dot is at 5 and
    // the slash at 9, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    // ASCII lowering makes "NES" match "nes" whatever the locale.
    g_autofree gchar* extension = g_ascii_strdown(game_path.c_str() + dot + 1, -1);
    for (const auto& known : kExtensions)
        if (strcmp(extension, known.extension) == 0)
            return known.module;
    return "";
}

std::string level_file_path(SettingLevel level, const std::string& home,
                            const std::string& pgconfig, const std::string& module,
                            const std::string& game_path) {
    if (module.empty())
        return "";
    switch (level) {
    case SettingLevel::all_games:
        return "";
    case SettingLevel::system:
        return home.empty() ? "" : join(home, module + ".cfg");
    case SettingLevel::game: {
        // Base "Game (E)" and module "nes" give "Game (E).nes.cfg". An empty base, as from a path
        // ending in a separator, gives no file.
        std::string base = game_file_base(game_path);
        if (base.empty() || pgconfig.empty())
            return "";
        return join(pgconfig, base + "." + module + ".cfg");
    }
    }
    return "";
}

bool option_overridable(const std::string& full_name) {
    const std::string key =
        !full_name.empty() && full_name[0] == '-' ? full_name.substr(1) : full_name;
    if (key == "cd.image_memcache" || key == "filesys.untrusted_fip_check")
        return false;
    // Settings of no module pass, as does "nes.special"; "nes.enable" is refused.
    const std::string module = option_module(key);
    return module.empty() || key != module + ".enable";
}

OptionLayer level_layer(const std::string& path, const LevelFile& file) {
    OptionLayer layer;
    layer.source = path;
    // Assignment overwrites, so a later line for the same name wins. Lines without a name set
    // nothing.
    for (const LevelLine& line : file.lines)
        if (!line.name.empty())
            layer.values[line.name] = line.value;
    return layer;
}

LevelRead read_level_file(const std::string& path) {
    LevelRead read;
    switch (path_kind(path.c_str())) {
    case PathKind::missing:
        // The default state is already `missing`, with no lines.
        return read;
    case PathKind::folder:
    case PathKind::other:
        read.state = LevelFileState::not_file;
        return read;
    case PathKind::file:
        break;
    }
    gsize length = 0;
    bool truncated = false;
    g_autofree gchar* text = read_file_head(path.c_str(), kLevelFileLimit, &length, &truncated);
    if (text == nullptr) {
        read.state = LevelFileState::unreadable;
        return read;
    }
    if (truncated) {
        read.state = LevelFileState::too_large;
        return read;
    }
    read.state = LevelFileState::file;
    // The explicit length keeps a NUL byte inside the file from cutting the text short.
    read.file = parse_level_file(std::string(text, length));
    return read;
}

bool write_level_setting(const std::string& path, const std::string& name, const char* value,
                         std::string* error) {
    // Checked before the disk is touched: a line break would spill the value into a further line.
    // Removal has no value to check.
    if (value != nullptr && !level_value_writable(value))
        return fail(error, "значение занимает больше одной строки");
    bool dangling = false;
    // Disk work below uses `target`; messages name `path`, which the caller asked for.
    const std::string target = write_target(path, &dangling);
    if (dangling)
        return fail(error,
                    "файл " + shown_path(path) + " — ссылка в никуда; исправьте или удалите её");
    LevelRead read = read_level_file(target);
    switch (read.state) {
    // A missing file goes on with an empty read.file, so the edit starts from nothing.
    case LevelFileState::missing:
    case LevelFileState::file:
        break;
    case LevelFileState::not_file:
        return fail(error, shown_path(path) + " — не обычный файл");
    case LevelFileState::too_large:
        return fail(error, "файл " + shown_path(path) + " слишком велик");
    case LevelFileState::unreadable:
        return fail(error, "файл " + shown_path(path) + " не читается");
    }
    std::string text = value != nullptr ? level_file_with(read.file, name, value)
                                        : level_file_without(read.file, name);
    // An edit that changes nothing leaves the file alone, without replacing it.
    if (read.state == LevelFileState::file && text == read.file.text)
        return true;
    // Removing an option from a missing file ends here as a success, and no empty file is created.
    if (level_text_blank(text)) {
        if (read.state == LevelFileState::missing)
            return true;
        if (g_unlink(target.c_str()) != 0)
            return fail(error, "не удалось удалить " + shown_path(path) + ": " + g_strerror(errno));
        return true;
    }
    int mode = 0644;
    struct stat st;
    // The mask drops the file type bits and keeps the permissions: 0100600 becomes 0600. A new
    // file keeps the 0644 set above.
    if (stat(target.c_str(), &st) == 0)
        mode = int(st.st_mode & 07777);
    GError* failure = nullptr;
    if (!write_file_atomically(target.c_str(), text.data(), text.size(), mode, &failure)) {
        // The message ends in the system's own words for the cause.
        std::string why = failure != nullptr ? failure->message : "";
        // Keeps what follows the last ": ", so "a.cfg: Permission denied" becomes "Permission
        // denied". A message without that separator stays whole.
        size_t colon = why.rfind(": ");
        if (colon != std::string::npos)
            why.erase(0, colon + 2);
        g_clear_error(&failure);
        return fail(error, "не удалось записать " + shown_path(path) + ": " + why);
    }
    return true;
}

bool remove_level_file(const std::string& path, std::string* error) {
    struct stat st;
    // lstat finds a dangling link as well, so it can be removed. ENOTDIR means a parent in the
    // path is not a folder, so the file cannot exist either.
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR
                   ? true
                   : fail(error, shown_path(path) + ": " + g_strerror(errno));
    if (S_ISDIR(st.st_mode))
        return fail(error, shown_path(path) + " — папка, а не файл настроек");
    if (g_unlink(path.c_str()) != 0)
        return fail(error, "не удалось удалить " + shown_path(path) + ": " + g_strerror(errno));
    return true;
}
