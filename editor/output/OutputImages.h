#pragma once
#include "foundation/TgaImage.h"

#include <cstdint>
#include <string>

constexpr int kThumbnailSize = 64;

// An empty top-down image of the size: grey (type 3) for 8 bits per pixel,
// else true colour; the descriptor gives the alpha bits.
void CreateOutputImage(TgaImage& image, int width, int height, int bitsPerPixel, std::uint8_t alphaBits = 0);

// Scales a picture of width x height pixels (blue, green, red; rows from
// the top) down to the 64 x 64 true-colour `thumbnail` with a box filter of
// width / 64 x height / 64 source pixels; a box without pixels (a picture
// under 64 pixels) takes the one pixel it lies in. Nothing for an empty picture.
void ScaleDownThumbnail(const std::uint8_t* picture, int width, int height, const TgaImageInfo& thumbnail);
// Each channel becomes (6 c - u - d - l - r) / 2, clamped to 0..255, from the
// pixel and its four neighbours in `source` (black outside); into `target`.
void SharpenThumbnail(const TgaImageInfo& source, const TgaImageInfo& target);

// The mesh's file path without its last four characters, the brush
// thumbnail text and ".tga".
std::string ThumbnailPath(const std::string& meshFile, const std::string& brushText);
