#pragma once
#include "platform/d3d8/Types.h"
#include "render/PixelFormat.h"

#include <cstdint>

// The first supported pixel format for a kind's low byte 0 to 6 (bit depth
// 16 skips the 32-bit entries of the kind's run); null when none.
const PixelFormat* rdiChooseTextureFormat(std::uint32_t kind, std::int32_t bitDepth);
// Levels to ask for: floor(log2) of the smallest side with mip maps on
// (0, the full chain, for a side of 1), else 1.
std::uint32_t rdiTextureLevelCount(std::uint32_t smallestSide);
// Bytes of all levels, each side halved per level and never below 1.
std::uint32_t rdiTextureByteSize(std::uint32_t bytesPerPixel, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t depth, std::uint32_t levels);
// Usage of a default-pool texture: render targets RENDERTARGET; dynamic
// textures DYNAMIC, without which the default pool refuses their locks.
DWORD rdiDefaultPoolUsage(bool renderTarget, bool dynamic);
