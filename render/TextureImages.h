#pragma once
#include "foundation/TgaImage.h"

#include <cstdint>
#include <vector>

// 32-bit images 0xAARRGGBB, rows from the top, as the texture loaders hand
// them to rdSetTexturePixels. A cube-map image holds its six square faces
// one below the other, face f from row f x edge.

constexpr std::uint32_t kCubeFaces = 6;

// The pixels of a 16-, 24- or 32-bit TGA image as ARGB: 24-bit and 16-bit
// pixels without alpha bits get alpha 0xFF, a 16-bit pixel's alpha bit gives
// 0 or 0xFF. Empty for any other depth or an image without pixels.
std::vector<std::uint32_t> rdiTgaToArgb(const TgaImageInfo& info);

// A strip of six square faces side by side, the f-th from the left becoming
// the f-th from the top.
std::vector<std::uint32_t> rdiStripToColumn(const std::vector<std::uint32_t>& strip, std::uint32_t edge);

// The top-left width x height part of every face of a stack of `faces`
// images of sourceWidth x sourceHeight each.
std::vector<std::uint32_t> rdiCropFaces(const std::vector<std::uint32_t>& image, std::uint32_t sourceWidth,
                                        std::uint32_t sourceHeight, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t faces);

// The smallest shift s for which width >> s and height >> s are within the maximum.
std::int32_t rdiFitShift(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth, std::uint32_t maxHeight);
