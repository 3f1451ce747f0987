// Colour texts of the Virtual Boy options.
#include "settings/color_text.h"
#include "fuzz_target.h"

int fuzz_color_text(const uint8_t* data, size_t size) {
    // On the heap, exactly as long as the text, so that reading past its end shows.
    g_autofree gchar* text = g_strndup(reinterpret_cast<const char*>(data), size);
    Rgb8 colour;
    Rgb16 wide;
    const bool read = color_text_read(text, &colour);
    FUZZ_CHECK(read == color_text_read(text, &wide));
    if (read) {
        FUZZ_CHECK(colour.red == wide.red >> 8);
        FUZZ_CHECK(colour.green == wide.green >> 8);
        FUZZ_CHECK(colour.blue == wide.blue >> 8);
        // What is written reads back as the same colour.
        const std::string written = color_text_write(colour);
        Rgb8 back;
        FUZZ_CHECK(color_text_read(written.c_str(), &back));
        FUZZ_CHECK(back.red == colour.red && back.green == colour.green &&
                   back.blue == colour.blue);
    }
    return 0;
}
