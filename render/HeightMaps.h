#pragma once
#include "foundation/TgaImage.h"

#include <cstdint>
#include <vector>

// Bump maps built from the pixels of a TGA height image (rows from the top).

// From a 24-bit image: du from the red differences along x into blue (U),
// dv along y into green (V), the image's green value into red (L), alpha 0.
// Neighbours wrap around at every edge; the differences are divided by the
// bump scale truncated to an integer, taken as 1 when that is 0.
std::vector<std::uint32_t> rdiBuildDuDvMap(const TgaImageInfo& image, float bumpScale);

// From an 8-bit (grey) or 24-bit image whose first byte of a pixel is its
// height: the normal of the eight surrounding slopes packed into red, green
// and blue; alpha is the green byte of a 24-bit pixel, 0 for 8 bits.
std::vector<std::uint32_t> rdiBuildNormalMap(const TgaImageInfo& image, float bumpScale);
