// The header and picture of a save state, compressed or not, whatever its bytes.
#include "library/state_file.h"
#include "fuzz_target.h"

int fuzz_state_file(const uint8_t* data, size_t size) {
    SaveStateHeader header;
    const bool is_state = read_state_header(data, size, &header);
    if (!is_state)
        FUZZ_CHECK(header.rgb.empty());
    if (!header.rgb.empty()) {
        // A picture is whole, inside its bounds, and inside the state it came from.
        FUZZ_CHECK(header.width > 0 && header.width <= kStatePictureMaxSide);
        FUZZ_CHECK(header.height > 0 && header.height <= kStatePictureMaxSide);
        FUZZ_CHECK(uint64_t(header.width) * header.height <= kStatePictureMaxPixels);
        FUZZ_CHECK(header.rgb.size() == size_t(header.width) * header.height * 3);
        FUZZ_CHECK(32 + header.rgb.size() <= header.total_length);
    }
    return 0;
}
