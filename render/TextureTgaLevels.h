#pragma once
#include "foundation/TgaHeader.h"
#include "render/PixelFormat.h"
#include "render/TextureTable.h"

class FileStream;

// Whether the pixel bytes of a TGA image are, as stored, the texels of a
// texture of that format and size: 32-bit pixels (blue, green, red, alpha)
// in rows from the top, and a format that keeps an ARGB word as it is.
bool rdiTgaPixelsAreTexels(const TgaHeader& header, const PixelFormat& format);

// Reads a 2D texture's level 0 from the file's position straight into the
// level and, with TextureBuildMipmaps on, halves each level into the next
// as rdSetTexturePixels does. False when the file ends before level 0 does.
bool rdiReadTgaIntoLevels(TextureHandle handle, FileStream& file);
