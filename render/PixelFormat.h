#pragma once
#include "platform/d3d8/Types.h"

#include <cstdint>

// One texture pixel format by its channel masks and shifts. A shift moves the
// top bit of an 8-bit channel value to the top of the channel's field
// (negative: to the right).
struct PixelFormat {
    bool supported = false; // usable as a texture in the current display format
    std::uint32_t bytesPerPixel = 0;
    std::int32_t redShift = 0;
    std::int32_t greenShift = 0;
    std::int32_t blueShift = 0;
    std::int32_t alphaShift = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
};

// The entries of the device layer's pixel-format table, in table order.
enum PixelFormatEntry : int {
    kPixelFormatV16U16 = 0,
    kPixelFormatV8U8 = 1,
    kPixelFormatX8L8V8U8 = 2,
    kPixelFormatL6V5U5 = 3,
    kPixelFormatA8R8G8B8 = 4,
    kPixelFormatA4R4G4B4 = 5,
    kPixelFormatR8G8B8 = 6,
    kPixelFormatX8R8G8B8 = 7,
    kPixelFormatR5G6B5 = 8,
    kPixelFormatX1R5G5B5 = 9,
    kPixelFormatCount = 10,
};
