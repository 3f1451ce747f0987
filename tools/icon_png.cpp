// Writes the program's icon as a PNG file, for the icon theme: `icon_png SIZE FILE`.
// The pixels come from the drawing the window uses; at 48 pixels they are the window's own,
// larger sizes are drawn four times as large and averaged, so edges stay smooth.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/icon.h"

namespace {

void put_u32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xFF));
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
    put_u32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put_u32(out,
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::vector<uint8_t> icon_pixels(int size) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    if (size <= kIconSize) {
        draw_app_icon_sized(rgba.data(), size);
        return rgba;
    }
    const int k = 4, big = size * k;
    std::vector<uint8_t> fine(size_t(big) * big * 4);
    draw_app_icon_sized(fine.data(), big);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Colours weighted by their alpha, so transparent corners do not darken the edge.
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx) {
                    const uint8_t* p = &fine[4 * (size_t(y * k + dy) * big + (x * k + dx))];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c] * p[3];
                    sum[3] += p[3];
                }
            uint8_t* out = &rgba[4 * (size_t(y) * size + x)];
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : 0);
            out[3] = uint8_t((sum[3] + k * k / 2) / (k * k));
        }
    return rgba;
}

} // namespace

int main(int argc, char** argv) {
    int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size <= 0 || size > 1024) {
        std::fprintf(stderr, "usage: icon_png SIZE FILE.png\n");
        return 2;
    }
    std::vector<uint8_t> rgba = icon_pixels(size);
    // Every row starts with filter type 0 (none).
    std::string raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(&rgba[4 * size_t(y) * size]), size_t(size) * 4);
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packed_size,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9) != Z_OK) {
        std::fprintf(stderr, "icon_png: compression failed\n");
        return 1;
    }
    packed.resize(packed_size);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put_u32(header, uint32_t(size));
    put_u32(header, uint32_t(size));
    header +=
        std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", "");

    std::string tmp = std::string(argv[2]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f != nullptr && std::fclose(f) != 0)
        ok = false;
    if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::perror(argv[2]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
