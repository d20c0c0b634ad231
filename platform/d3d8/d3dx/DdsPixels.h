#pragma once
#include "platform/d3d8/Types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Conversion of whole levels between their formats and 0xAARRGGBB pixels,
// for the formats a .dds image may hold.

// A tightly packed level as pixels.
std::vector<std::uint32_t> DdsLevelToArgb(D3DFORMAT format, std::span<const std::byte> level, UINT width, UINT height);
// Pixels into a level whose rows lie `pitch` bytes apart; false for a format it cannot write.
bool DdsArgbToLevel(D3DFORMAT format, const std::vector<std::uint32_t>& argb, UINT width, UINT height,
                    std::byte* bits, std::size_t pitch);
// A box filter from one size to another: each target pixel is the average of
// the source pixels it covers (at least one).
std::vector<std::uint32_t> DdsResample(const std::vector<std::uint32_t>& argb, UINT width, UINT height,
                                       UINT newWidth, UINT newHeight);
