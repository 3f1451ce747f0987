// Identifying game files by their checksums against the game databases: what is read of a file
// (its digest), how a digest is matched, and the DAT folder.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "library/game_db.h"

// One checksummed piece of a file: the whole file, the file without its copier header, a ZIP
// member, a gzip file's content.
struct Probe {
    uint64_t size = 0;
    uint32_t crc = 0;
    bool has_sha1 = false;
    std::array<uint8_t, 20> sha1{};
    std::string name; // a ZIP member's name; empty otherwise
};

// A track file a CUE sheet names, with what it was when it was read.
struct TrackFile {
    std::string path;
    uint64_t size = 0;
    int64_t mtime = 0; // microseconds
    uint32_t crc = 0;
};

enum class DigestKind : uint8_t { plain = 0, zip = 1, gzip = 2, cue = 3 };

struct FileDigest {
    DigestKind kind = DigestKind::plain;
    // False when the file could not be read whole (gone, unreadable, changed while read, a
    // broken archive): nothing is matched then, and it is not kept.
    bool complete = false;
    std::vector<Probe> probes;
    std::vector<TrackFile> tracks;
};

// A ZIP archive with more members than this is a collection, not a game: only the first ones
// are looked at.
constexpr size_t kZipMembersLooked = 1024;
// A CUE sheet is a few lines per track; anything longer is not read.
constexpr size_t kCueReadLimit = 256 * 1024;

// The digest kind a file's name calls for (".zip", ".gz", ".cue", in any case; else plain).
DigestKind digest_kind_of(const char* path);

// The length of the header the databases leave out, for a file that starts with `head` (its
// first bytes, up to 64) and is `size` long, named `path`: iNES and FDS 16, Lynx 64, a copier
// header of 512 on PC Engine and SNES files 512 bytes over a multiple of 8 KiB; 0 for none.
size_t skipped_header_length(const char* path, const uint8_t* head, size_t head_length,
                             uint64_t size);

// The names of the track files of a CUE sheet's text, in order, each once, as written.
std::vector<std::string> cue_track_names(const char* text, size_t length);

// Reads what the kind of `path` needs: a plain file's CRC32 and SHA-1, with and without its
// header; a ZIP's directory; a gzip's trailer; a CUE sheet's track files' sizes and CRC32s.
// Stops early, incomplete, when `cancel` is set.
FileDigest digest_file(const char* path, const std::atomic<bool>* cancel = nullptr);

enum class MatchStatus : uint8_t { unknown = 0, identified = 1, mismatch = 2 };

struct GameMatch {
    MatchStatus status = MatchStatus::unknown;
    std::string game;   // the game's name (identified), or the name-alike entry's (mismatch)
    std::string system; // the DAT's header name
    // Identified: the SHA-1 of the content matched (lower-case hex), as the database gives it,
    // else as read (without the header the database leaves out); "" when neither has one.
    std::string sha1;
};

// Matches a digest of the file named `file_name` (no folder) against the database: by CRC32 and
// size, confirmed by SHA-1 where both sides have it; a CUE sheet when every track file matches
// a track of one game and that game has no other track. Without a match, a file (or ZIP
// member) whose name is a ROM name of the database is a mismatch. A CUE sheet's SHA-1 is that of
// its game's first track in the database, so any sheet over the same tracks names one content.
GameMatch match_digest(const GameDatabase& db, const char* file_name, const FileDigest& digest);

// What the status bar says of a game's match.
std::string match_status_text(const GameMatch& match);

// The emulator module that loads games of a DAT's system ("Sony - PlayStation" -> "psx"), or
// "" when the emulator has no such system or it is not known. PC Engine and SNES games go to
// "pce" and "snes" unless the user disabled those modules ("pce.enable 0").
std::string system_module(const std::string& dat_system, bool pce_enabled = true,
                          bool snes_enabled = true);

// --- The DAT folder ---

// The DAT files of a folder (".dat" and ".xml", any case, regular files), sorted by name.
std::vector<std::string> dat_folder_files(const char* folder);

// A text that changes whenever a DAT file of the folder is added, removed, or changes size or
// time.
std::string dat_folder_signature(const char* folder);

// Reads every DAT file of the folder into `db` and builds its indexes; stops early when
// `cancel` is set. Returns the number of files read without a fault.
size_t load_dat_folder(const char* folder, GameDatabase& db,
                       const std::atomic<bool>* cancel = nullptr);
