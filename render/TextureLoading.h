#pragma once
#include "render/TextureTable.h"

#include <cstdint>

// The loaders behind rdLoadTexture. Each takes a file name ending in ".tga",
// returns a handle or -1, and leaves naming the record to rdLoadTexture.
// With TexturePreferDds on, the colour and cube loaders try the .dds file of
// the same name first and read the .tga file when that fails.

// A 16-, 24- or 32-bit image; the image decides between kind 0 (no alpha) and 1.
TextureHandle rdiLoadTexture2D(const char* fileName, std::uint32_t kind, std::uint32_t ownerTag,
                               std::int32_t wantedSlot);
// Six square faces, stacked (edge x 6 edges) or side by side (6 edges x edge).
TextureHandle rdiLoadCubeTexture(const char* fileName, std::uint32_t ownerTag, std::int32_t wantedSlot);
// Kinds 2 and 3 (du/dv map from a 24-bit height image) and 4 (normal map
// from an 8-bit image, or with alpha from a 24-bit one).
TextureHandle rdiLoadBumpTexture(const char* fileName, std::uint32_t ownerTag, std::uint32_t kind,
                                 std::int32_t wantedSlot);
