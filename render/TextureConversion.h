#pragma once
#include "render/TextureTable.h"

#include <cstdint>

// Writes a 32-bit image (0xAARRGGBB, rows from the top) into a texture of
// any pixel format and, with TextureBuildMipmaps on, its smaller levels.
// The image has the texture's level-0 size times 2 to the power
// TextureDetailShift (unchanged when it is -1); a cube map's holds the six
// faces one below the other. The image is used as working space. The vector
// filter averages directions (normal maps). False for a null image or a bad
// handle; filling stops at the first level that cannot be written.
bool rdSetTexturePixels(TextureHandle handle, std::uint32_t* image, bool vectorFilter);

// Writes one level (of one cube face, or face -1) in the texture's format;
// false when the level cannot be locked.
bool rdiConvertTextureLevel(TextureHandle handle, const std::uint32_t* image, std::uint32_t level, int face);
