// The program's own 48 by 48 icon.
#pragma once

#include <cstdint>

constexpr int kIconSize = 48;

// Fills kIconSize * kIconSize RGBA pixels, rows top to bottom.
void draw_app_icon(uint8_t* rgba);
