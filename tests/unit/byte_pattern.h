// Game file contents for the identification tests: bytes that differ from one seed to another,
// so each made-up file has checksums of its own.
#pragma once

#include <cstddef>
#include <string>

inline std::string pattern(size_t length, int seed) {
    std::string out(length, '\0');
    for (size_t i = 0; i < length; ++i)
        out[i] = char((i * 7 + size_t(seed)) % 251);
    return out;
}
