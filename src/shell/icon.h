// The program's own 48 by 48 icon.
#pragma once

#include <cstdint>

constexpr int kIconSize = 48;

// Fills kIconSize * kIconSize RGBA pixels, rows top to bottom.
void draw_app_icon(uint8_t* rgba);

// The same picture at `size` by `size` pixels (the installed icons): each pixel is sampled at
// its centre in the picture's own 48-unit coordinates, so size kIconSize gives the window's.
void draw_app_icon_sized(uint8_t* rgba, int size);
