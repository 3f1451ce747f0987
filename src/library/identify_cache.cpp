/*
 * Turns the identification cache into tab-separated text and back, and decides whether a stored
 * entry still describes the file on disk. Saving builds the whole text in memory, with each file's
 * line followed by its probe and track lines, and closes it with a count and a CRC32. Loading runs
 * the other way: the file is read within a size limit, the end line is checked against the text,
 * and only then are the records parsed. Writer and parser share one field order and one escaping,
 * so a change to either needs the same change in the other and a new kIdentifyCacheVersion.
 */
#include "library/identify_cache.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "library/decimal_text.h"
#include "platform/bounded_file.h"
#include "platform/prefs_path.h"

namespace {

constexpr char kMagic[] = "rovena-identify-cache";

// After escaping, a field holds no raw tab or line break, which is what lets the parser split on
// those bytes first and unescape afterwards. The backslash is doubled so that a name holding a
// real backslash and a "t" (written \\t) stays distinct from one holding a tab (written \t).
void escape_into(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// On false, `out` may hold part of the text; parse_body gives up at once then.
bool unescape(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the escaped character; a backslash that ends the field has none, so the field
        // is refused.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

void hex_into(std::string& out, const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
}

// Shifts put the high byte first whatever the machine's byte order, and zeros are kept: 0xBEEF
// becomes "0000beef", the eight digits parse_crc_field reads back.
void crc_into(std::string& out, uint32_t crc) {
    uint8_t bytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    hex_into(out, bytes, 4);
}

// The magnitude is limited to INT64_MAX before the sign is applied, so neither the cast nor the
// negation can overflow; INT64_MIN itself is refused. `out` is written only on success.
bool parse_signed(std::string_view text, int64_t* out) {
    bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    if (!parse_decimal(negative ? text.substr(1) : text, &magnitude) ||
        magnitude > uint64_t(INT64_MAX))
        return false;
    *out = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

bool parse_crc_field(std::string_view text, uint32_t* out) {
    uint8_t bytes[4];
    if (!parse_hex_bytes(text, bytes, 4))
        return false;
    *out = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
    return true;
}

// "-" for none, else 40 lower-case hex digits.
bool parse_sha1_field(std::string_view text, std::string* out) {
    out->clear();
    if (text == "-")
        return true;
    uint8_t bytes[20];
    if (!parse_hex_bytes(text, bytes, sizeof bytes))
        return false;
    // The digits are written anew from the bytes, so the stored text is lower case whatever the
    // parser accepted.
    hex_into(*out, bytes, sizeof bytes);
    return true;
}

// The views point into `line` and last only as long as its text. Empty fields are kept: a probe
// without a name ends in a tab and still yields five fields. Even an empty line yields one field,
// so callers may read the first without a check.
std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// Expects the version line, then the "dats" line, then the file records. On false the cache may be
// partly filled; parse_identify_cache empties it.
bool parse_body(std::string_view body, IdentifyCache& cache) {
    // The entry that the following P and T lines belong to. An unordered_map keeps its elements in
    // place when it grows, so the pointer outlasts later insertions.
    CachedFile* current = nullptr;
    std::string path, text;
    size_t pos = 0;
    bool first = true, signature = false;
    while (pos < body.size()) {
        size_t eol = body.find('\n', pos);
        if (eol == std::string_view::npos)
            return false;
        std::string_view line = body.substr(pos, eol - pos);
        pos = eol + 1;
        std::vector<std::string_view> f = split_tabs(line);
        if (first) {
            first = false;
            uint64_t version = 0;
            if (f.size() != 2 || f[0] != kMagic || !parse_decimal(f[1], &version) ||
                version != uint64_t(kIdentifyCacheVersion))
                return false;
            continue;
        }
        if (!signature) {
            signature = true;
            if (f.size() != 2 || f[0] != "dats" || !unescape(f[1], cache.dat_signature))
                return false;
            continue;
        }
        if (f[0] == "F") {
            uint64_t kind = 0, status = 0;
            CachedFile entry;
            // Kind and status are compared with their last enumerators before the casts below, so
            // a kind of 4 is refused rather than becoming a DigestKind without a name.
            if (f.size() != 9 || !unescape(f[1], path) || path.empty() ||
                !parse_decimal(f[2], &entry.size) || !parse_signed(f[3], &entry.mtime) ||
                !parse_decimal(f[4], &kind) || kind > uint64_t(DigestKind::cue) ||
                !parse_decimal(f[5], &status) || status > uint64_t(MatchStatus::mismatch) ||
                !unescape(f[6], entry.match.game) || !unescape(f[7], entry.match.system) ||
                !parse_sha1_field(f[8], &entry.match.sha1))
                return false;
            entry.digest.kind = DigestKind(kind);
            // The writer leaves incomplete digests out, so completeness needs no field of its own.
            entry.digest.complete = true;
            entry.match.status = MatchStatus(status);
            // A repeated path replaces the earlier entry. Two F lines for one path then leave one
            // file against an end count of 2, and parse_identify_cache refuses the cache.
            auto placed = cache.files.insert_or_assign(path, std::move(entry));
            current = &placed.first->second;
        } else if (f[0] == "P") {
            Probe probe;
            if (current == nullptr || f.size() != 5 || !parse_decimal(f[1], &probe.size) ||
                !parse_crc_field(f[2], &probe.crc) || !unescape(f[4], probe.name))
                return false;
            if (f[3] != "-") {
                if (!parse_hex_bytes(f[3], probe.sha1.data(), probe.sha1.size()))
                    return false;
                probe.has_sha1 = true;
            }
            current->digest.probes.push_back(std::move(probe));
        } else if (f[0] == "T") {
            TrackFile track;
            if (current == nullptr || current->digest.kind != DigestKind::cue || f.size() != 5 ||
                !unescape(f[1], track.path) || !parse_decimal(f[2], &track.size) ||
                !parse_signed(f[3], &track.mtime) || !parse_crc_field(f[4], &track.crc))
                return false;
            current->digest.tracks.push_back(std::move(track));
        } else {
            return false;
        }
    }
    // A body that ends before its "dats" line is no cache; one with no file records is valid.
    return signature;
}

// Returns a buffer the caller frees with g_free, or nullptr on failure.
gchar* read_cache_file(const char* path, gsize* length) {
    struct stat st;
    // A link is never followed: the cache is the front-end's own file, and one pointing
    // elsewhere is not.
    int fd = open_regular_file(path, false, &st);
    if (fd < 0)
        return nullptr;
    if (st.st_size <= 0 || uint64_t(st.st_size) > kIdentifyCacheLimit || st.st_uid != getuid()) {
        close(fd);
        return nullptr;
    }
    gsize want = gsize(st.st_size);
    // g_try_malloc returns nullptr where g_malloc would abort the program. The extra byte holds
    // the terminator.
    g_autofree gchar* text = static_cast<gchar*>(g_try_malloc(want + 1));
    gsize got = text != nullptr ? read_into(fd, text, want) : 0;
    close(fd);
    // Fewer bytes than the size promised means the file shrank or a read failed, and a partial
    // text is dropped.
    if (text == nullptr || got != want)
        return nullptr;
    text[got] = '\0';
    *length = got;
    return static_cast<gchar*>(g_steal_pointer(&text));
}

} // namespace

std::string identify_cache_text(const IdentifyCache& cache) {
    std::string out;
    out.reserve(64 + cache.files.size() * 160);
    out += kMagic;
    out += '\t';
    out += std::to_string(kIdentifyCacheVersion);
    out += "\ndats\t";
    escape_into(out, cache.dat_signature);
    out += '\n';
    size_t count = 0;
    for (const auto& [path, entry] : cache.files) {
        // A file left out here has no entry in the next run, so cached_file finds nothing for it.
        // It is not counted either, since the end line's count must equal the entries the parser
        // gets.
        if (!entry.digest.complete)
            continue;
        ++count;
        out += "F\t";
        escape_into(out, path);
        out += '\t' + std::to_string(entry.size) + '\t' + std::to_string(entry.mtime) + '\t' +
               std::to_string(int(entry.digest.kind)) + '\t' +
               std::to_string(int(entry.match.status)) + '\t';
        escape_into(out, entry.match.game);
        out += '\t';
        escape_into(out, entry.match.system);
        out += '\t';
        out += entry.match.sha1.empty() ? std::string("-") : entry.match.sha1;
        out += '\n';
        for (const Probe& probe : entry.digest.probes) {
            out += "P\t" + std::to_string(probe.size) + '\t';
            crc_into(out, probe.crc);
            out += '\t';
            if (probe.has_sha1)
                hex_into(out, probe.sha1.data(), probe.sha1.size());
            else
                out += '-';
            out += '\t';
            escape_into(out, probe.name);
            out += '\n';
        }
        for (const TrackFile& track : entry.digest.tracks) {
            out += "T\t";
            escape_into(out, track.path);
            out += '\t' + std::to_string(track.size) + '\t' + std::to_string(track.mtime) + '\t';
            crc_into(out, track.crc);
            out += '\n';
        }
    }
    // Taken before the end line is added, so it covers everything up to and including the line
    // break before "end", the same span parse_identify_cache calls `body`.
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size())));
    out += "end\t" + std::to_string(count) + '\t';
    crc_into(out, crc);
    out += '\n';
    return out;
}

bool parse_identify_cache(const char* text, size_t length, IdentifyCache& cache) {
    cache = IdentifyCache();
    std::string_view all(text, length);
    // The end line closes the text; without it the cache was cut short.
    if (all.size() < 2 || all.back() != '\n')
        return false;
    // The search starts before the final line break to find the one that precedes the end line. In
    // "ab\ncd\n", 6 long, it starts at 4 and finds 2: the body is "ab\n" and the end line "cd".
    size_t start = all.rfind('\n', all.size() - 2);
    if (start == std::string_view::npos)
        return false;
    std::string_view body = all.substr(0, start + 1);
    std::vector<std::string_view> end = split_tabs(all.substr(start + 1, all.size() - start - 2));
    uint64_t count = 0;
    uint32_t crc = 0;
    if (end.size() != 3 || end[0] != "end" || !parse_decimal(end[1], &count) ||
        !parse_crc_field(end[2], &crc))
        return false;
    // crc32 takes at most 4 GiB at a time; the cache is far smaller (kIdentifyCacheLimit).
    if (body.size() > kIdentifyCacheLimit ||
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))) != crc)
        return false;
    if (!parse_body(body, cache) || cache.files.size() != count) {
        cache = IdentifyCache();
        return false;
    }
    return true;
}

bool load_identify_cache(const char* path, IdentifyCache& cache) {
    cache = IdentifyCache();
    gsize length = 0;
    g_autofree gchar* text = read_cache_file(path, &length);
    // The entries hold their own strings, so the buffer can be freed on return.
    return text != nullptr && parse_identify_cache(text, length, cache);
}

bool save_identify_cache(const char* path, const IdentifyCache& cache, GError** error) {
    std::string text = identify_cache_text(cache);
    return write_file_atomically(path, text.data(), text.size(), 0600, error);
}

// Fractions of a microsecond are cut off: 12 s and 345678900 ns give 12345678. On failure the
// outputs are left as they were.
bool file_size_and_time(const char* path, uint64_t* size, int64_t* mtime) {
    struct stat st;
    if (stat(path, &st) != 0)
        return false;
    *size = uint64_t(st.st_size);
    *mtime = int64_t(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
    return true;
}

// The pointer leads into `cache` and holds until that entry is removed or the cache is replaced.
// The DAT signature is not compared here, so a found entry vouches for the digest, not for the
// match.
const CachedFile* cached_file(const IdentifyCache& cache, const std::string& path, uint64_t size,
                              int64_t mtime) {
    auto it = cache.files.find(path);
    if (it == cache.files.end() || it->second.size != size || it->second.mtime != mtime)
        return nullptr;
    // One track that is gone, resized or has another time drops the whole entry, even if the sheet
    // itself is unchanged. Each lookup of a sheet costs one stat per track.
    for (const TrackFile& track : it->second.digest.tracks) {
        uint64_t track_size = 0;
        int64_t track_mtime = 0;
        if (!file_size_and_time(track.path.c_str(), &track_size, &track_mtime) ||
            track_size != track.size || track_mtime != track.mtime)
            return nullptr;
    }
    return &it->second;
}
