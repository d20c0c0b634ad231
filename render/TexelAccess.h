#pragma once
#include "render/TextureTable.h"

#include <cstdint>

// One texel of level 0 (first slice of a volume) as 8-bit channels while the
// texture is locked by rdLockTexture; alpha is 255 unless the kind is 1.
// -1, with the outputs unchanged, for a bad handle, an unlocked texture or a
// texel outside the level.
int GetTexturePixel(TextureHandle handle, int x, int y, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                    std::uint32_t* alpha);

// Writes level 0 as a 32-bit top-down .tga file; locks and unlocks the texture itself.
void rdSaveTextureTga(TextureHandle handle, const char* fileName);
