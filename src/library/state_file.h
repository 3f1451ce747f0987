// The emulator's save-state files: the header in front of every state, with the time it was
// saved and the small picture of the screen the emulator stores there.
#pragma once

#include <glib.h>

#include <cstdint>
#include <vector>

// Pictures beyond these are refused before anything is allocated for them: the emulator's
// largest screens are well inside.
inline constexpr uint32_t kStatePictureMaxSide = 2048;
inline constexpr uint64_t kStatePictureMaxPixels = 2048 * 1024;
// A state file is read only this far, compressed, in search of its picture.
inline constexpr gsize kStateFileMaxRead = 64 * 1024 * 1024;

struct SaveStateHeader {
    gint64 saved_time = 0;     // Unix seconds, as the emulator wrote them
    uint32_t version = 0;      // the emulator's, 0x00102900 for 1.29.0
    uint32_t total_length = 0; // of the uncompressed state
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // width × height pixels, 3 bytes each; empty without a picture
};

// Reads the header of a state held in memory, gzip-compressed or not. False when it is no
// state; true with an empty picture when the state has none or its picture cannot be used
// (absurd dimensions, larger than the state, cut short).
bool read_state_header(const uint8_t* data, size_t size, SaveStateHeader* header);

// The same for the file at `path` (a regular file, read only as far as the picture).
bool read_state_file_header(const char* path, SaveStateHeader* header);
