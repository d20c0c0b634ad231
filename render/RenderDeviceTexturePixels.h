#pragma once
#include "render/ColorValue.h"
#include "render/TextureRecord.h"

#include <cstdint>

// Locks level 0 of the whole texture (the face of a cube map); dynamic
// textures with DISCARD. -1 for a bad handle, an empty slot, a texture
// already locked or a lock the device refuses.
int rdLockTexture(TextureHandle handle, int cubeFace);
int rdUnlockTexture(TextureHandle handle, int cubeFace);
// Pack 8-bit channels into the texture's format at a pixel of the locked
// level; -1 for a bad handle, an empty slot, an unlocked texture or a pixel
// outside the level.
int rdPutPixelRgb(TextureHandle handle, int x, int y, std::uint32_t red, std::uint32_t green, std::uint32_t blue);
int rdPutPixelRgba(TextureHandle handle, int x, int y, int z, std::uint32_t red, std::uint32_t green,
                   std::uint32_t blue, std::uint32_t alpha);
// 0xAARRGGBB from the four float channels, each scaled by 255, truncated and clamped to 0..255.
std::uint32_t rdColorToArgb(ColorValue colour);
// 0x00RRGGBB with each component c mapped to (c + 1) x 0.5 x 255.
std::uint32_t rdiPackNormal(float x, float y, float z);
