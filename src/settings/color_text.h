// Colour texts of the Virtual Boy colour options: "0x" followed by RRGGBB.
#pragma once

#include <glib.h>

#include <string>

struct Rgb8 {
    guint8 red = 0;
    guint8 green = 0;
    guint8 blue = 0;
};

struct Rgb16 {
    guint16 red = 0;
    guint16 green = 0;
    guint16 blue = 0;
};

// Reads a colour text. The first two characters are skipped whatever they are
// (normally "0x"); the rest must be 3, 6, 9 or 12 hexadecimal digits of either
// case, the same forms a "#" colour may take in GDK. Longer forms keep the most
// significant byte of each channel. Returns false, leaving *out untouched, for
// anything else.
bool color_text_read(const char* text, Rgb8* out);

// The same, with 16 bits a channel as GDK reads the digits after "#": short
// forms widen by repeating their digits, 12 digits are kept exactly.
bool color_text_read(const char* text, Rgb16* out);

// Writes "0x" followed by six upper-case hexadecimal digits.
std::string color_text_write(const Rgb8& color);
