#pragma once
#include "platform/d3d8/Types.h"

#include <cstddef>
#include <cstdint>

// The 4 x 4 block formats DXT1, DXT3 and DXT5 to and from 0xAARRGGBB pixels.
// Block rows lie `rowPitch` bytes apart; pixel rows are `width` pixels long.
// Blocks on the right and bottom edges hold the pixels that exist.
bool IsDxtFormat(D3DFORMAT format);
void DecodeDxt(D3DFORMAT format, const std::byte* blocks, std::size_t rowPitch, UINT width, UINT height,
               std::uint32_t* argb);
void EncodeDxt(D3DFORMAT format, const std::uint32_t* argb, UINT width, UINT height, std::byte* blocks,
               std::size_t rowPitch);
