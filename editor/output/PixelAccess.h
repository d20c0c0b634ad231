#pragma once
#include "foundation/TgaImage.h"

#include <cstdint>

// One pixel of a 24- or 32-bit image, given as red, green, blue and stored
// as blue, green, red at (y x width + x) x (bits per pixel / 8). No bounds
// are checked: the point must lie inside the image.
void PutPixel24(const std::uint8_t colour[3], int x, int y, const TgaImageInfo& info);
// Reads one pixel the same way; a point outside the image reads as black.
void GetPixel24(std::uint8_t colour[3], int x, int y, const TgaImageInfo& info);
