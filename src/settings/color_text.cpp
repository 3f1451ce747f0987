#include "color_text.h"

#include <cstring>

namespace {

// Skips up to two UTF-8 characters without running past the terminator: a lead byte near the
// end promises continuation bytes that may not be there, so each byte is checked.
const char* skip_two_chars(const char* text) {
    for (int i = 0; i < 2 && *text != '\0'; ++i) {
        int length = g_utf8_skip[static_cast<guchar>(*text)];
        for (int b = 0; b < length && *text != '\0'; ++b)
            ++text;
    }
    return text;
}

// One channel of `digits` hex digits, scaled to 16 bits the way GDK widens
// short forms (0xf becomes 0xffff).
guint16 read_channel(const char* hex, size_t digits) {
    unsigned value = 0;
    for (size_t i = 0; i < digits; ++i)
        value = value * 16 + static_cast<unsigned>(g_ascii_xdigit_value(hex[i]));
    unsigned bits = static_cast<unsigned>(digits) * 4;
    value <<= 16 - bits;
    while (bits < 16) {
        value |= value >> bits;
        bits *= 2;
    }
    return static_cast<guint16>(value);
}

} // namespace

bool color_text_read(const char* text, Rgb16* out) {
    if (text == nullptr)
        return false;
    const char* hex = skip_two_chars(text);
    const size_t len = std::strlen(hex);
    if (len < 3 || len > 12 || len % 3 != 0)
        return false;
    for (size_t i = 0; i < len; ++i)
        if (!g_ascii_isxdigit(hex[i]))
            return false;
    const size_t digits = len / 3;
    out->red = read_channel(hex, digits);
    out->green = read_channel(hex + digits, digits);
    out->blue = read_channel(hex + 2 * digits, digits);
    return true;
}

bool color_text_read(const char* text, Rgb8* out) {
    Rgb16 wide;
    if (!color_text_read(text, &wide))
        return false;
    out->red = static_cast<guint8>(wide.red >> 8);
    out->green = static_cast<guint8>(wide.green >> 8);
    out->blue = static_cast<guint8>(wide.blue >> 8);
    return true;
}

std::string color_text_write(const Rgb8& color) {
    char buf[9];
    g_snprintf(buf, sizeof buf, "0x%02X%02X%02X", color.red, color.green, color.blue);
    return buf;
}
