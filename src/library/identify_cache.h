// The identification cache: every file's digest and match, kept between runs so that an
// unchanged file is never read again. A file's entry holds while its size and time are those
// it was read with; its match holds while the DAT files are those it was matched against.
#pragma once

#include <glib.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "library/identify.h"

struct CachedFile {
    uint64_t size = 0;
    int64_t mtime = 0; // microseconds
    FileDigest digest;
    GameMatch match;
};

struct IdentifyCache {
    // The DAT folder's signature the matches were made against (dat_folder_signature).
    std::string dat_signature;
    std::unordered_map<std::string, CachedFile> files;
};

// The cache's form; a cache of any other form is dropped.
constexpr int kIdentifyCacheVersion = 2;
// No user's cache comes near this; a larger file is not read.
constexpr size_t kIdentifyCacheLimit = 512u * 1024 * 1024;

// The cache as text: a version line, the DAT signature, one block per file, and an end line
// that counts the files and checksums the rest, so a truncated or altered cache is told.
std::string identify_cache_text(const IdentifyCache& cache);

// Reads a cache's text into `cache`; false, with `cache` empty, for anything that is not a whole
// cache of this version.
bool parse_identify_cache(const char* text, size_t length, IdentifyCache& cache);

// Reads the cache file: a link, a non-regular or oversized file, or a faulty one reads as an
// empty cache (false).
bool load_identify_cache(const char* path, IdentifyCache& cache);

// Writes the cache file atomically, readable by the user alone.
bool save_identify_cache(const char* path, const IdentifyCache& cache, GError** error);

// The entry of `path` when the file is still as it was read (size and time), else nullptr. A
// CUE sheet's entry also needs each of its track files unchanged.
const CachedFile* cached_file(const IdentifyCache& cache, const std::string& path, uint64_t size,
                              int64_t mtime);

// Size and modification time (microseconds) of a path, links followed; false when it has none.
bool file_size_and_time(const char* path, uint64_t* size, int64_t* mtime);
