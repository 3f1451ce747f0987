/*
 * Draws the application icon by formula into RGBA bytes, at any positive size. draw_app_icon_sized
 * maps each pixel's centre to the coordinates of the kIconSize drawing, and pixel_at picks the
 * colour there by testing shapes from front to back.
 */
#include "shell/icon.h"

#include <cmath>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// A rounded game pad: dark body, a cross on the left, two round buttons on the right.
Rgba pixel_at(double cx, double cy) {
    // Measures from the rectangle shrunk by `rad`, which rounds the corners: at (2.5, 12.5) the
    // body gives dx = dy = 9.5, and 180.5 > 100 is outside.
    auto inside_rounded = [&](double x0, double y0, double x1, double y1, double rad) {
        double dx = std::fmax(std::fmax(x0 + rad - cx, cx - (x1 - rad)), 0.0);
        double dy = std::fmax(std::fmax(y0 + rad - cy, cy - (y1 - rad)), 0.0);
        return dx * dx + dy * dy <= rad * rad;
    };
    auto in_circle = [&](double ox, double oy, double rad) {
        return (cx - ox) * (cx - ox) + (cy - oy) * (cy - oy) <= rad * rad;
    };
    if (!inside_rounded(2, 12, 46, 38, 10))
        return {0, 0, 0, 0};
    bool cross =
        (cx > 8 && cx < 20 && cy > 22 && cy < 28) || (cx > 11 && cx < 17 && cy > 19 && cy < 31);
    if (cross)
        return {235, 235, 235, 255};
    if (in_circle(33, 22, 3.2))
        return {220, 60, 60, 255};
    if (in_circle(39, 28, 3.2))
        return {60, 170, 90, 255};
    // What lies in the body but outside this shape, 1.5 units further in, is the dark rim.
    if (!inside_rounded(3.5, 13.5, 44.5, 36.5, 9))
        return {20, 20, 30, 255};
    return {58, 72, 120, 255};
}

} // namespace

void draw_app_icon(uint8_t* rgba) {
    draw_app_icon_sized(rgba, kIconSize);
}

void draw_app_icon_sized(uint8_t* rgba, int size) {
    const double unit = double(kIconSize) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // At twice kIconSize `unit` is 0.5, so the first centre is 0.25.
            Rgba p = pixel_at((x + 0.5) * unit, (y + 0.5) * unit);
            // Rows follow without padding; the buffer needs 4 * size * size bytes.
            uint8_t* out = rgba + 4 * (y * size + x);
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = p.a;
        }
}
