/*
 * Works out which paths a game's save states may have and finds those that exist. For each slot,
 * find_save_states asks state_file_candidates for paths, which expand builds from the name format,
 * once without the hash and once with it. If the caller has no MD5, the byte kAnyMd5 stands in the
 * hash's place, and the folder is then listed and each name compared with state_name_matches.
 * emulator_game_md5 is separate: its result is what a caller can pass as `md5`, and its empty
 * string leads to that wildcard search.
 */
#include "library/save_states.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/bounded_file.h"
#include "shell/glib_ptr.h"

namespace {

constexpr char kDefaultPath[] = "mcs";
constexpr char kDefaultFormat[] = "%f.%M%X";
// The largest iNES file worth hashing: the biggest boards hold a few MiB.
constexpr gsize kMaxNesFile = 16 * 1024 * 1024;
constexpr size_t kInesHeader = 16;
constexpr size_t kTrainer = 512;

// Slots 0 to 9 give their digit. Slot 10 needs its own case, since '0' + 10 would be ':'.
char slot_char(int slot) {
    return slot == kAutoStateSlot ? 'a' : char('0' + slot);
}

// The file name without its last extension, as %f gives it.
std::string file_base(const char* path) {
    // A dot in first place starts a hidden file's name, not an extension: "Zelda.v1.nes" gives
    // "Zelda.v1", but ".nes" stays ".nes".
    g_autofree gchar* name = g_path_get_basename(path);
    const char* dot = strrchr(name, '.');
    return dot != nullptr && dot != name ? std::string(static_cast<const char*>(name), dot)
                                         : std::string(name);
}

// The dot is kept here and dropped by file_base, so "%f%e" gives back the whole file name.
std::string file_extension(const char* path) {
    g_autofree gchar* name = g_path_get_basename(path);
    const char* dot = strrchr(name, '.');
    return dot != nullptr && dot != name ? std::string(dot) : std::string();
}

// One evaluation of the format; false when it needs what is not known.
bool expand(const std::string& format, const StateNaming& naming, const char* game_path,
            const std::string& md5_part, const std::string& md5, int slot, std::string* out) {
    out->clear();
    g_autofree gchar* dir = g_path_get_dirname(game_path);
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' at the very end has no specifier after it and is copied as it stands; this test
        // also keeps format[++i] within the string.
        if (format[i] != '%' || i + 1 == format.size()) {
            *out += format[i];
            continue;
        }
        switch (format[++i]) {
        case '%':
            *out += '%';
            break;
        case 'z':
            *out += G_DIR_SEPARATOR;
            break;
        case 'b':
            *out += naming.home;
            break;
        case 'd':
            *out += dir;
            break;
        case 'f':
        case 'F':
            *out += file_base(game_path);
            break;
        case 'e':
            *out += file_extension(game_path);
            break;
        // %m holds the hash, or its wildcard, in both evaluations. Only %M changes between them,
        // through `md5_part`.
        case 'm':
            *out += md5.empty() ? std::string(1, kAnyMd5) : md5;
            break;
        case 'M':
            *out += md5_part;
            break;
        case 's':
            if (naming.module.empty())
                return false;
            *out += naming.module;
            break;
        case 'p':
            *out += slot_char(slot);
            break;
        case 'x':
            *out += "mcs";
            break;
        case 'X':
            *out += "mc";
            *out += slot_char(slot);
            break;
        default: // the emulator leaves an unknown specifier out
            break;
        }
    }
    return true;
}

// A relative setting is taken from the emulator's home, an absolute one as it is.
std::string folder_of_states(const StateNaming& naming) {
    const std::string path = naming.path_state.empty() ? kDefaultPath : naming.path_state;
    if (g_path_is_absolute(path.c_str()))
        return path;
    g_autofree gchar* joined = g_build_filename(naming.home.c_str(), path.c_str(), nullptr);
    return joined;
}

bool is_hex_digits(const std::string& text, size_t from, size_t count) {
    // Checked first, so that the loop never reads past the end of a shorter name.
    if (from + count > text.size())
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (!g_ascii_isxdigit(text[i]))
            return false;
    return true;
}

} // namespace

std::string emulator_game_md5(const char* game_path) {
    gsize length = 0;
    g_autofree gchar* data = read_regular_file(game_path, kMaxNesFile, &length);
    // The length is tested before memcmp, and the header bytes read below are within those 16.
    if (data == nullptr || length < kInesHeader || memcmp(data, "NES\x1a", 4) != 0)
        return "";
    const auto* bytes = reinterpret_cast<const guchar*>(data);
    // The header counts PRG in 16 KiB and CHR in 8 KiB units. With 2 and 1 and no trainer, 32768 +
    // 8192 = 40960 bytes are hashed from offset 16, so the file must hold at least 40976.
    const size_t prg = size_t(bytes[4]) * 16384;
    const size_t chr = size_t(bytes[5]) * 8192;
    const size_t start = kInesHeader + ((bytes[6] & 0x04) != 0 ? kTrainer : 0);
    // A file shorter than its header claims gets no hash, as the checksum would read past the
    // data. No CHR is accepted, no PRG is not.
    if (prg == 0 || start + prg + chr > length)
        return "";
    g_autofree gchar* md5 = g_compute_checksum_for_data(G_CHECKSUM_MD5, bytes + start, prg + chr);
    return md5;
}

std::vector<std::string> state_file_candidates(const StateNaming& naming, const char* game_path,
                                               const std::string& md5, int slot) {
    const std::string format = naming.fname_state.empty() ? kDefaultFormat : naming.fname_state;
    const std::string md5_part = (md5.empty() ? std::string(1, kAnyMd5) : md5) + ".";
    // Used as it is when absolute or starting at the home or the game's folder; else inside
    // the states' folder.
    const bool as_is = format.rfind("%b", 0) == 0 || format.rfind("%d", 0) == 0;
    std::vector<std::string> candidates;
    // For "Zelda.nes", slot 3 and no known hash, the default format gives "Zelda.mc3" first, then
    // "Zelda.", the wildcard byte and ".mc3". The dot after the hash belongs to `md5_part`, so it
    // goes away together with the hash.
    for (const std::string& part : {std::string(), md5_part}) {
        std::string name;
        if (!expand(format, naming, game_path, part, md5, slot, &name))
            return {};
        if (!as_is && !g_path_is_absolute(name.c_str())) {
            g_autofree gchar* joined =
                g_build_filename(folder_of_states(naming).c_str(), name.c_str(), nullptr);
            name = joined;
        }
        // A format without %M expands to the same name twice, which is kept once.
        if (candidates.empty() || candidates.back() != name)
            candidates.push_back(name);
    }
    return candidates;
}

bool state_name_matches(const std::string& pattern, const std::string& name) {
    size_t p = 0, n = 0;
    while (p < pattern.size()) {
        // One pattern byte stands for 32 name bytes, so the two positions advance separately: p by
        // 1, n by 32.
        if (pattern[p] == kAnyMd5) {
            if (!is_hex_digits(name, n, 32))
                return false;
            n += 32;
            ++p;
            continue;
        }
        if (n >= name.size() || name[n] != pattern[p])
            return false;
        ++p;
        ++n;
    }
    // The whole name must be used up; otherwise "Zelda.mc3.bak" would pass for "Zelda.mc3".
    return n == name.size();
}

std::vector<SaveStateFile> find_save_states(const StateNaming& naming, const char* game_path,
                                            const std::string& md5) {
    std::vector<SaveStateFile> found;
    // Names listed once per folder, only when some candidate needs a hash matched.
    std::string listed_folder;
    std::vector<std::string> names;
    // The bound is inclusive: kAutoStateSlot is the slot after 9, which puts the automatic state
    // last.
    for (int slot = 0; slot <= kAutoStateSlot; ++slot) {
        for (const std::string& candidate : state_file_candidates(naming, game_path, md5, slot)) {
            g_autofree gchar* folder = g_path_get_dirname(candidate.c_str());
            g_autofree gchar* base = g_path_get_basename(candidate.c_str());
            std::vector<std::string> paths;
            if (strchr(folder, kAnyMd5) != nullptr)
                continue; // a hash in a folder's name is not looked for
            if (strchr(base, kAnyMd5) == nullptr) {
                paths.push_back(candidate);
            } else {
                // The listing is kept across slots, which usually share a folder.
                // g_path_get_dirname never returns an empty string, so the first comparison always
                // lists. A folder that cannot be opened leaves `names` empty.
                if (listed_folder != folder) {
                    listed_folder = folder;
                    names.clear();
                    if (GDir* dir = g_dir_open(folder, 0, nullptr)) {
                        while (const char* entry = g_dir_read_name(dir))
                            names.emplace_back(entry);
                        g_dir_close(dir);
                    }
                }
                for (const std::string& entry : names)
                    if (state_name_matches(base, entry)) {
                        g_autofree gchar* joined = g_build_filename(folder, entry.c_str(), nullptr);
                        paths.push_back(joined);
                    }
            }
            bool taken = false;
            for (const std::string& path : paths) {
                struct stat st;
                // Candidates without a wildcard were never checked for existence, and a listed
                // file may have gone since, so both kinds are tested here.
                if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                    continue;
                SaveStateFile file;
                file.slot = slot;
                file.path = path;
                file.modified = gint64(st.st_mtime);
                // Of several games of one name, the state saved last is most likely this one.
                if (taken && found.back().modified >= file.modified)
                    continue;
                // Once `taken` is set, found.back() is this slot's entry, so it is replaced and a
                // slot never has two. On equal times the earlier match stays.
                if (taken)
                    found.back() = file;
                else
                    found.push_back(file);
                taken = true;
            }
            // Later candidates are tried only when this one gave no regular file, even if theirs
            // would be newer.
            if (taken)
                break;
        }
    }
    return found;
}
