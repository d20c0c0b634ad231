#pragma once
#include "render/PixelFormat.h"

// Fills one description; supported when the adapter accepts the format as a
// texture in the current display format.
void rdiDescribePixelFormat(PixelFormat* out, D3DFORMAT format, std::uint32_t bytesPerPixel, std::uint32_t redMask,
                            std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
// Fills the ten-entry table for the current adapter and display format.
void rdiBuildPixelFormats();
