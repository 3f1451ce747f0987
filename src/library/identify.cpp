/*
 * Computes checksums of game files and looks them up in a database built from DAT files.
 * digest_file() chooses a reader by suffix, which fills probes (size, CRC, sometimes SHA-1 and
 * name) or, for a cue sheet, tracks, and sets `complete` last. match_digest() then needs no file
 * access, so a kept digest can be matched again when the DAT files change. load_dat_folder()
 * builds that database, and dat_folder_signature() tells whether it would come out different.
 * Failures give an incomplete digest, not an error, and that matches nothing.
 */
#include "library/identify.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/bounded_file.h"
#include "platform/zip_library.h"

namespace {

// read_chunks() reads up to this many bytes whatever buffer it gets, so its callers must allocate
// this size. It also fits zlib's uInt lengths.
constexpr size_t kReadChunk = 1 << 20;

// Whole microseconds, the rest cut off: 5 s and 1500 ns give 5000001. Times are compared for
// equality, so they must all come through the same rounding.
int64_t mtime_of(const struct stat& st) {
    return int64_t(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
}

bool ends_with_ci(const char* text, const char* suffix) {
    size_t n = strlen(text), m = strlen(suffix);
    // The length test comes first, as the pointer would otherwise lie before the text. For "A.ZIP"
    // and ".zip" it compares from offset 1.
    return n >= m && g_ascii_strcasecmp(text + n - m, suffix) == 0;
}

const char* base_name(const char* path) {
    const char* slash = strrchr(path, G_DIR_SEPARATOR);
    return slash != nullptr ? slash + 1 : path;
}

// Closes the descriptor on every way out of a reader. It must not be copied, since both copies
// would close the same number.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            close(fd);
    }
};

void sha1_digest(GChecksum* sum, std::array<uint8_t, 20>& out) {
    gsize length = out.size();
    // GLib takes the buffer's size in `length` and closes the checksum: no more data can be added
    // after this.
    g_checksum_get_digest(sum, out.data(), &length);
}

bool cancelled(const std::atomic<bool>* cancel) {
    // Null means that the work cannot be cancelled. Relaxed order is enough, because the flag
    // announces no other data.
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

ssize_t read_some(int fd, uint8_t* buffer, size_t length) {
    for (;;) {
        ssize_t n = read(fd, buffer, length);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

// `cancelled` is kept apart from `failed` because load_dat_folder() gives up on the first but goes
// on to the next file after the second.
enum class ReadEnd { whole, cancelled, failed };

// Reads an open file to its end, kReadChunk bytes at a time, giving each piece to `take`; a
// `take` that returns false ends the reading as failed.
template <typename Take>
ReadEnd read_chunks(int fd, uint8_t* buffer, const std::atomic<bool>* cancel, Take&& take) {
    for (;;) {
        // Asked before each piece, so a cancelled reading ends after at most one more read of 1
        // MiB.
        if (cancelled(cancel))
            return ReadEnd::cancelled;
        ssize_t n = read_some(fd, buffer, kReadChunk);
        if (n < 0)
            return ReadEnd::failed;
        if (n == 0)
            return ReadEnd::whole;
        if (!take(static_cast<const uint8_t*>(buffer), size_t(n)))
            return ReadEnd::failed;
    }
}

// The file did not change under the reader: same size and time as when it was opened, and all
// of it read.
bool unchanged(int fd, const struct stat& before, uint64_t read_bytes) {
    struct stat after;
    return fstat(fd, &after) == 0 && after.st_size == before.st_size &&
           mtime_of(after) == mtime_of(before) && read_bytes == uint64_t(before.st_size);
}

// Reads the file once and feeds all checksums from that pass. A file with a known header gives two
// probes, the whole file and then the part after the header, since a DAT may list either form.
void digest_plain(const char* path, FileDigest& digest, const std::atomic<bool>* cancel) {
    struct stat st;
    Fd file;
    file.fd = open_regular_file(path, true, &st);
    if (file.fd < 0)
        return;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kReadChunk]);
    g_autoptr(GChecksum) full = g_checksum_new(G_CHECKSUM_SHA1);
    g_autoptr(GChecksum) bare = nullptr;
    // The header's CRC is kept apart: the whole file's is combined from it and the rest's.
    uLong crc_header = crc32(0, nullptr, 0), crc_rest = crc_header;
    uint64_t total = 0;
    size_t header = 0;
    bool first = true;
    auto take = [&](const uint8_t* data, size_t length) {
        total += uint64_t(length);
        // The header is looked for in the first piece only, and its bytes go into the whole file's
        // sums but not into the bare ones. `data` and `length` then move past it, so the code
        // below treats all pieces alike.
        if (first) {
            first = false;
            header = skipped_header_length(path, data, length, uint64_t(st.st_size));
            if (header > 0 && header <= length) {
                crc_header = crc32(crc_header, data, uInt(header));
                g_checksum_update(full, data, gssize(header));
                bare = g_checksum_new(G_CHECKSUM_SHA1);
                data += header;
                length -= header;
            } else {
                header = 0;
            }
        }
        crc_rest = crc32(crc_rest, data, uInt(length));
        g_checksum_update(full, data, gssize(length));
        if (bare)
            g_checksum_update(bare, data, gssize(length));
        return true;
    };
    if (read_chunks(file.fd, buffer.get(), cancel, take) != ReadEnd::whole)
        return;
    // For a file of 40976 bytes with a 16-byte header, crc_rest covers 40960 bytes, and that
    // length is what crc32_combine() needs. Without a header crc_rest already covers everything.
    const uLong crc_full =
        header > 0 ? crc32_combine(crc_header, crc_rest, z_off_t(total - header)) : crc_rest;
    const uLong crc_bare = crc_rest;
    // Checked before a probe is added, so that sums of a file written to meanwhile do not count.
    if (!unchanged(file.fd, st, total))
        return;
    Probe whole;
    whole.size = total;
    whole.crc = uint32_t(crc_full);
    whole.has_sha1 = true;
    sha1_digest(full, whole.sha1);
    digest.probes.push_back(whole);
    if (bare) {
        Probe stripped;
        stripped.size = total - header;
        stripped.crc = uint32_t(crc_bare);
        stripped.has_sha1 = true;
        sha1_digest(bare, stripped.sha1);
        digest.probes.push_back(stripped);
    }
    digest.complete = true;
}

// Takes sizes and CRCs from the archive's directory and unpacks nothing, so these probes have no
// SHA-1. The cost does not depend on the size of the games.
void digest_zip(const char* path, FileDigest& digest) {
    struct stat st;
    int fd = open_regular_file(path, true, &st);
    if (fd < 0)
        return;
    const ZipLibrary* zip = zip_library();
    int error = 0;
    // zip_fdopen owns the descriptor once it succeeds; it reads the central directory only.
    zip_t* archive = zip != nullptr ? zip->fdopen(fd, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        // Reached both without the library and when opening failed; in either case the descriptor
        // is still ours to close.
        close(fd);
        return;
    }
    zip_int64_t count = zip->get_num_entries(archive, 0);
    // The limit counts the probes kept, not the entries seen, so folders and entries without the
    // needed fields do not use it up.
    for (zip_int64_t i = 0; i < count && digest.probes.size() < kZipMembersLooked; ++i) {
        zip_stat_t member;
        zip->stat_init(&member);
        if (zip->stat_index(archive, zip_uint64_t(i), 0, &member) != 0)
            continue;
        // libzip sets a bit for each field it has filled; the others must not be read.
        const zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC;
        if ((member.valid & needed) != needed || member.name == nullptr)
            continue;
        size_t name_length = strlen(member.name);
        if (name_length == 0 || member.name[name_length - 1] == '/')
            continue; // a folder
        Probe probe;
        probe.size = member.size;
        probe.crc = member.crc;
        const char* slash = strrchr(member.name, '/');
        // The folder part is dropped: "roms/a.nes" is kept as "a.nes".
        probe.name = slash != nullptr ? slash + 1 : member.name;
        digest.probes.push_back(std::move(probe));
    }
    // Closes the archive, and the descriptor with it, without writing anything.
    zip->discard(archive);
    digest.complete = true;
}

void digest_gzip(const char* path, FileDigest& digest) {
    struct stat st;
    Fd file;
    file.fd = open_regular_file(path, true, &st);
    // The fixed header takes 10 bytes and the trailer 8, so nothing shorter can be a gzip file.
    if (file.fd < 0 || st.st_size < 18)
        return;
    uint8_t head[10];
    // The two signature bytes and method 8, deflate.
    if (pread(file.fd, head, sizeof head, 0) != ssize_t(sizeof head) || head[0] != 0x1f ||
        head[1] != 0x8b || head[2] != 8)
        return;
    uint8_t tail[8];
    if (pread(file.fd, tail, sizeof tail, st.st_size - 8) != ssize_t(sizeof tail))
        return;
    Probe probe;
    // The trailer holds the CRC of the unpacked data and then its length, both with the low byte
    // first: length bytes 00 00 01 00 mean 65536. The length is kept modulo 2^32, which find_rom()
    // has to allow for.
    probe.crc = uint32_t(tail[0]) | uint32_t(tail[1]) << 8 | uint32_t(tail[2]) << 16 |
                uint32_t(tail[3]) << 24;
    probe.size = uint32_t(tail[4]) | uint32_t(tail[5]) << 8 | uint32_t(tail[6]) << 16 |
                 uint32_t(tail[7]) << 24;
    // The original name, when the header keeps it (after an optional extra field).
    const uint8_t flags = head[3];
    off_t at = 10;
    if (flags & 0x04) {
        uint8_t extra[2];
        if (pread(file.fd, extra, 2, at) != 2)
            return;
        // Skips the two length bytes and the field itself: with 06 00 the name starts at 10 + 2 +
        // 6 = 18.
        at += 2 + (extra[0] | extra[1] << 8);
    }
    if (flags & 0x08) {
        char name[256];
        ssize_t n = pread(file.fd, name, sizeof name - 1, at);
        if (n > 0) {
            name[n] = '\0';
            // The name counts only if its end lies within the bytes read. One of 255 bytes or more
            // is ignored, and the file's own name is used below.
            if (memchr(name, '\0', size_t(n)) != nullptr) {
                const char* slash = strrchr(name, '/');
                probe.name = slash != nullptr ? slash + 1 : name;
            }
        }
    }
    if (probe.name.empty()) {
        // "Game.nes.gz" stands for "Game.nes".
        std::string own = base_name(path);
        if (ends_with_ci(own.c_str(), ".gz"))
            own.resize(own.size() - 3);
        probe.name = own;
    }
    digest.probes.push_back(std::move(probe));
    digest.complete = true;
}

// Reads every file the sheet names, in the sheet's order, and takes its CRC and size. One track
// that is missing, changed or unreadable leaves the whole digest incomplete, and digest_file()
// then clears the tracks collected so far.
void digest_cue(const char* path, FileDigest& digest, const std::atomic<bool>* cancel) {
    gsize length = 0;
    g_autofree gchar* text = read_regular_file(path, kCueReadLimit, &length);
    if (text == nullptr)
        return;
    // Device and inode identify the sheet below, even when a track name reaches it by another path
    // or a link.
    struct stat sheet;
    if (stat(path, &sheet) != 0)
        return;
    g_autofree gchar* folder = g_path_get_dirname(path);
    std::vector<std::string> names = cue_track_names(text, length);
    if (names.empty())
        return;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kReadChunk]);
    for (const std::string& name : names) {
        // A relative name is meant from the sheet's folder, not from the process's working
        // directory.
        g_autofree gchar* track_path = g_path_is_absolute(name.c_str())
                                           ? g_strdup(name.c_str())
                                           : g_build_filename(folder, name.c_str(), nullptr);
        struct stat st;
        Fd file;
        file.fd = open_regular_file(track_path, true, &st);
        if (file.fd < 0)
            return;
        // A sheet that names itself is no disc.
        if (st.st_dev == sheet.st_dev && st.st_ino == sheet.st_ino)
            return;
        uLong crc = crc32(0, nullptr, 0);
        uint64_t total = 0;
        auto take = [&](const uint8_t* data, size_t length) {
            crc = crc32(crc, data, uInt(length));
            total += uint64_t(length);
            return true;
        };
        if (read_chunks(file.fd, buffer.get(), cancel, take) != ReadEnd::whole)
            return;
        if (!unchanged(file.fd, st, total))
            return;
        TrackFile track;
        track.path = track_path;
        track.size = total;
        // The time from when the file was opened, which unchanged() has just confirmed.
        track.mtime = mtime_of(st);
        track.crc = uint32_t(crc);
        digest.tracks.push_back(std::move(track));
    }
    digest.complete = true;
}

bool sha1_agrees(const DatRom& rom, const Probe& probe) {
    // A SHA-1 missing on either side is no contradiction; CRC and size decide then.
    return !rom.has_sha1 || !probe.has_sha1 || rom.sha1 == probe.sha1;
}

// The ROM that a probe matches, or -1; among several, one named as the probe or file is, else
// the first in the database.
long find_rom(const GameDatabase& db, const Probe& probe, const char* file_name, bool size_mod32) {
    long found = -1;
    auto range = db.by_crc.equal_range(probe.crc);
    for (auto it = range.first; it != range.second; ++it) {
        const DatRom& rom = db.roms[it->second];
        // A gzip trailer knows the size only modulo 2^32: a ROM of 4294967396 bytes has to be
        // compared as 100.
        uint64_t size = size_mod32 ? (rom.size & 0xffffffffu) : rom.size;
        if (size != probe.size || !sha1_agrees(rom, probe))
            continue;
        bool named = rom.name == (probe.name.empty() ? file_name : probe.name.c_str());
        if (named)
            return long(it->second);
        // Keeps the lowest index, whatever order the range comes in, so the answer stays the same
        // from run to run.
        if (found < 0 || long(it->second) < found)
            found = long(it->second);
    }
    return found;
}

std::string sha1_text(const std::array<uint8_t, 20>& sha1) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(40);
    for (uint8_t byte : sha1) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

GameMatch identified(const GameDatabase& db, uint32_t game, std::string sha1) {
    GameMatch match;
    match.status = MatchStatus::identified;
    match.game = db.games[game].name;
    match.system = db.systems[db.games[game].system];
    match.sha1 = std::move(sha1);
    return match;
}

bool is_sheet_name(const std::string& name) {
    return ends_with_ci(name.c_str(), ".cue") || ends_with_ci(name.c_str(), ".gdi") ||
           ends_with_ci(name.c_str(), ".ccd") || ends_with_ci(name.c_str(), ".m3u");
}

// Compares tracks by CRC and size only; their names and order play no part. The digest must hold
// at least one track, which match_digest() checks.
long match_cue(const GameDatabase& db, const FileDigest& digest) {
    // The games that hold the first track, then those that hold every track too.
    const TrackFile& first = digest.tracks.front();
    std::vector<uint32_t> candidates;
    auto range = db.by_crc.equal_range(first.crc);
    for (auto it = range.first; it != range.second; ++it)
        if (db.roms[it->second].size == first.size)
            candidates.push_back(db.roms[it->second].game);
    // A game that holds the same track twice would be listed twice. Sorting also makes the game
    // with the lowest index win when several fit.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (uint32_t game : candidates) {
        // The numbers of tracks must be equal, sheets not counted: a game of one .cue and three
        // .bin has 3, so a cue that names two of them is not taken for it.
        size_t game_tracks = 0;
        for (uint32_t i = db.games[game].first_rom;
             i < db.games[game].first_rom + db.games[game].rom_count; ++i)
            if (!is_sheet_name(db.roms[i].name))
                ++game_tracks;
        if (game_tracks != digest.tracks.size())
            continue;
        bool all = true;
        for (const TrackFile& track : digest.tracks) {
            bool held = false;
            // Without has_crc, a row that gives no CRC could be compared by a value it never had.
            for (uint32_t i = db.games[game].first_rom;
                 i < db.games[game].first_rom + db.games[game].rom_count && !held; ++i)
                held = db.roms[i].has_crc && db.roms[i].crc == track.crc &&
                       db.roms[i].size == track.size;
            if (!held) {
                all = false;
                break;
            }
        }
        if (all)
            return long(game);
    }
    return -1;
}

// The SHA-1 the database gives the first track of a disc, "" when it gives none.
std::string first_track_sha1(const GameDatabase& db, uint32_t game) {
    // Only the first row that is not a sheet is asked. If it has no SHA-1 the result is empty; a
    // later track's is not used in its place.
    for (uint32_t i = db.games[game].first_rom;
         i < db.games[game].first_rom + db.games[game].rom_count; ++i)
        if (!is_sheet_name(db.roms[i].name))
            return db.roms[i].has_sha1 ? sha1_text(db.roms[i].sha1) : std::string();
    return "";
}

} // namespace

// Goes by the suffix alone. The readers check the content, so a text file named .zip ends as an
// incomplete digest.
DigestKind digest_kind_of(const char* path) {
    if (ends_with_ci(path, ".zip"))
        return DigestKind::zip;
    if (ends_with_ci(path, ".gz"))
        return DigestKind::gzip;
    if (ends_with_ci(path, ".cue"))
        return DigestKind::cue;
    return DigestKind::plain;
}

// Returns the number of bytes to leave out, 0 for none. A header is reported only if `head` holds
// all of it and the file is longer, so the stripped part is never empty.
size_t skipped_header_length(const char* path, const uint8_t* head, size_t head_length,
                             uint64_t size) {
    if (head_length >= 16 && size > 16 && memcmp(head, "NES\x1a", 4) == 0)
        return 16;
    if (head_length >= 16 && size > 16 && memcmp(head, "FDS\x1a", 4) == 0)
        return 16;
    if (head_length >= 64 && size > 64 && memcmp(head, "LYNX", 4) == 0)
        return 64;
    static const char* const kCopierSuffixes[] = {".pce", ".sgx", ".smc", ".sfc", ".swc", ".fig"};
    // These headers are told by size and suffix, not by a signature. A file of 524800 bytes is 64
    // * 8192 + 512 and passes; one of 524288 does not.
    if (size > 512 && size % 8192 == 512 && head_length >= 512)
        for (const char* suffix : kCopierSuffixes)
            if (ends_with_ci(path, suffix))
                return 512;
    return 0;
}

// Collects the names from the FILE lines, in order. It works by `length`, so the text needs no
// terminator.
std::vector<std::string> cue_track_names(const char* text, size_t length) {
    std::vector<std::string> names;
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* eol = static_cast<const char*>(memchr(line, '\n', size_t(end - line)));
        const char* stop = eol != nullptr ? eol : end;
        const char* p = line;
        // Moved on before any `continue` below, or a skipped line would be read forever.
        line = eol != nullptr ? eol + 1 : end;
        while (p < stop && (*p == ' ' || *p == '\t'))
            ++p;
        if (stop - p < 5 || g_ascii_strncasecmp(p, "FILE", 4) != 0 || (p[4] != ' ' && p[4] != '\t'))
            continue;
        p += 5;
        while (p < stop && (*p == ' ' || *p == '\t'))
            ++p;
        const char* last = stop;
        while (last > p && (last[-1] == '\r' || last[-1] == ' ' || last[-1] == '\t'))
            --last;
        std::string name;
        // Quotes keep the spaces of a name such as "Game (Track 1).bin"; what follows the closing
        // quote is not looked at.
        if (p < last && *p == '"') {
            const char* close = static_cast<const char*>(memchr(p + 1, '"', size_t(last - p - 1)));
            if (close == nullptr)
                continue;
            name.assign(p + 1, close);
        } else {
            // Unquoted: everything but the file type, the line's last word.
            const char* space = last;
            // `my game.bin BINARY` is cut back to `my game.bin`: first the last word goes, then
            // the blanks before it. A line with one word only leaves nothing and is skipped.
            while (space > p && space[-1] != ' ' && space[-1] != '\t')
                --space;
            while (space > p && (space[-1] == ' ' || space[-1] == '\t'))
                --space;
            if (space == p)
                continue;
            name.assign(p, space);
        }
        // The names are later passed on as C strings, which a zero byte would cut short.
        if (name.empty() || memchr(name.data(), '\0', name.size()) != nullptr)
            continue;
        // Several FILE lines may name the same file; it is read once and counts as one track in
        // match_cue().
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
        if (names.size() >= 256)
            break;
    }
    return names;
}

FileDigest digest_file(const char* path, const std::atomic<bool>* cancel) {
    FileDigest digest;
    digest.kind = digest_kind_of(path);
    switch (digest.kind) {
    case DigestKind::plain:
        digest_plain(path, digest, cancel);
        break;
    case DigestKind::zip:
        digest_zip(path, digest);
        break;
    case DigestKind::gzip:
        digest_gzip(path, digest);
        break;
    case DigestKind::cue:
        digest_cue(path, digest, cancel);
        break;
    }
    // A reader may stop after adding some tracks; an incomplete digest is handed out with none, so
    // nobody takes a part for the whole.
    if (!digest.complete) {
        digest.probes.clear();
        digest.tracks.clear();
    }
    return digest;
}

GameMatch match_digest(const GameDatabase& db, const char* file_name, const FileDigest& digest) {
    GameMatch none;
    if (!digest.complete || db.games.empty())
        return none;
    if (digest.kind == DigestKind::cue) {
        if (!digest.tracks.empty()) {
            long game = match_cue(db, digest);
            if (game >= 0)
                return identified(db, uint32_t(game), first_track_sha1(db, uint32_t(game)));
        }
    } else {
        // The first probe that matches decides, so for an archive with several games it is the
        // earliest known member.
        for (const Probe& probe : digest.probes) {
            long rom = find_rom(db, probe, file_name, digest.kind == DigestKind::gzip);
            if (rom < 0)
                continue;
            // Where both have one they agree; an archive's directory has none.
            const DatRom& row = db.roms[size_t(rom)];
            // The database's SHA-1 comes first, so a game gets the same one whether it was read
            // plain or found in an archive.
            std::string sha1 = row.has_sha1     ? sha1_text(row.sha1)
                               : probe.has_sha1 ? sha1_text(probe.sha1)
                                                : std::string();
            return identified(db, row.game, std::move(sha1));
        }
    }
    // Not proven: a name the database knows only says that this is a different dump.
    std::vector<const char*> names{file_name};
    // The file's own name is tried before the names found inside it.
    for (const Probe& probe : digest.probes)
        if (!probe.name.empty())
            names.push_back(probe.name.c_str());
    for (const char* name : names) {
        auto it = db.by_name.find(std::string_view(name));
        if (it != db.by_name.end()) {
            GameMatch mismatch;
            mismatch.status = MatchStatus::mismatch;
            mismatch.game = db.games[db.roms[it->second].game].name;
            mismatch.system = db.systems[db.games[db.roms[it->second].game].system];
            return mismatch;
        }
    }
    return none;
}

std::string match_status_text(const GameMatch& match) {
    switch (match.status) {
    case MatchStatus::identified:
        return "Опознана: " + match.game + " (" + match.system + ")";
    case MatchStatus::mismatch:
        return "Не совпадает с базой: " + match.game;
    case MatchStatus::unknown:
        break;
    }
    return "Не опознана";
}

// Gives the emulator's module for a DAT's system name, "" for a system not in the table.
std::string system_module(const std::string& dat_system, bool pce_enabled, bool snes_enabled) {
    static const struct {
        const char* system;
        const char* module;
    } kSystems[] = {
        {"Nintendo - Nintendo Entertainment System", "nes"},
        {"Nintendo - Family Computer Disk System", "nes"},
        {"Nintendo - Super Nintendo Entertainment System", "snes"},
        {"Nintendo - Game Boy", "gb"},
        {"Nintendo - Game Boy Color", "gb"},
        {"Nintendo - Game Boy Advance", "gba"},
        {"Nintendo - Virtual Boy", "vb"},
        {"Sega - Mega Drive - Genesis", "md"},
        {"Sega - Mega-CD - Sega CD", "md"},
        {"Sega - Master System - Mark III", "sms"},
        {"Sega - Game Gear", "gg"},
        {"Sega - Saturn", "ss"},
        {"Sony - PlayStation", "psx"},
        {"NEC - PC Engine - TurboGrafx-16", "pce"},
        {"NEC - PC Engine - TurboGrafx 16", "pce"},
        {"NEC - PC Engine SuperGrafx", "pce"},
        {"NEC - PC Engine CD - TurboGrafx-CD", "pce"},
        {"NEC - PC-FX", "pcfx"},
        {"Atari - Lynx", "lynx"},
        {"Atari - Atari Lynx", "lynx"},
        {"SNK - Neo Geo Pocket", "ngp"},
        {"SNK - Neo Geo Pocket Color", "ngp"},
        {"Bandai - WonderSwan", "wswan"},
        {"Bandai - WonderSwan Color", "wswan"},
        {"Apple - II", "apple2"},
    };
    // No-Intro adds the DAT's kind and date: "… System (Headered) (20240101-000000)".
    std::string name = dat_system;
    // "Nintendo - Game Boy (Headered)" becomes "Nintendo - Game Boy". What is left must equal an
    // entry exactly, so Game Boy Color is not taken for Game Boy.
    size_t paren = name.find(" (");
    if (paren != std::string::npos)
        name.resize(paren);
    for (const auto& known : kSystems) {
        if (name != known.system)
            continue;
        std::string module = known.module;
        // The emulator takes the other module of these systems when the first is disabled.
        if (module == "pce" && !pce_enabled)
            return "pce_fast";
        if (module == "snes" && !snes_enabled)
            return "snes_faust";
        return module;
    }
    return "";
}

std::vector<std::string> dat_folder_files(const char* folder) {
    std::vector<std::string> files;
    GDir* dir = g_dir_open(folder, 0, nullptr);
    if (dir == nullptr)
        return files;
    while (const char* name = g_dir_read_name(dir)) {
        if (!ends_with_ci(name, ".dat") && !ends_with_ci(name, ".xml"))
            continue;
        g_autofree gchar* path = g_build_filename(folder, name, nullptr);
        if (path_kind(path) == PathKind::file)
            files.push_back(path);
    }
    g_dir_close(dir);
    // A directory is read in no fixed order. Without sorting, the signature could change though no
    // file did, and the order of the ROMs, which find_rom() chooses by, could too.
    std::sort(files.begin(), files.end());
    return files;
}

// Describes the folder without reading a DAT: its path, then a line with name, size and time for
// each file. Adding, removing, renaming or rewriting one changes the text, and Identifier then
// matches its kept digests again.
std::string dat_folder_signature(const char* folder) {
    std::string signature = folder;
    for (const std::string& file : dat_folder_files(folder)) {
        struct stat st;
        if (stat(file.c_str(), &st) != 0)
            continue;
        g_autofree gchar* line =
            g_strdup_printf("\n%s %" G_GUINT64_FORMAT " %" G_GINT64_FORMAT, base_name(file.c_str()),
                            guint64(st.st_size), gint64(mtime_of(st)));
        signature += line;
    }
    return signature;
}

// Adds all DAT files of the folder to `db` and returns how many were read to their end and
// accepted.
size_t load_dat_folder(const char* folder, GameDatabase& db, const std::atomic<bool>* cancel) {
    size_t read_well = 0;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kReadChunk]);
    for (const std::string& file : dat_folder_files(folder)) {
        struct stat st;
        Fd dat;
        dat.fd = open_regular_file(file.c_str(), true, &st);
        if (dat.fd < 0)
            continue;
        // A DAT without a header name is named after its file.
        std::string fallback = base_name(file.c_str());
        // Both suffixes that dat_folder_files() lets through, .dat and .xml, have four characters.
        fallback.resize(fallback.size() - 4);
        DatReader reader(db, fallback);
        ReadEnd end = read_chunks(dat.fd, buffer.get(), cancel, [&](const uint8_t* data, size_t n) {
            return reader.feed(reinterpret_cast<const char*>(data), n);
        });
        // Leaves before finish_game_database(), so after a cancel the database is unfinished and
        // must not be used for matching.
        if (end == ReadEnd::cancelled)
            return read_well;
        // finish() stands first so that it is called for a file that failed too.
        if (reader.finish() && end == ReadEnd::whole)
            ++read_well;
    }
    finish_game_database(db);
    return read_well;
}
