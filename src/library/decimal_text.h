// Unsigned decimal numbers in the texts the library reads (DAT sizes, the identification cache).
#pragma once

#include <cstdint>
#include <string_view>

// A number of digits alone, at most 20 and within 64 bits; false (and *out untouched) for
// anything else.
inline bool parse_decimal(std::string_view text, uint64_t* out) {
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        uint64_t next = value * 10 + uint64_t(c - '0');
        if (next / 10 != value)
            return false;
        value = next;
    }
    *out = value;
    return true;
}
