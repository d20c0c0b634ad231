#pragma once
#include <cstdint>

// The 2 x 2 filters that build the smaller mip levels of a 32-bit image.
enum class HalvingFilter {
    Colour,      // each channel: the sum of the four divided by 4
    SignedBytes, // du/dv maps: each byte a signed value, the sum shifted right by 2
    Vector,      // normal maps: the directions averaged (rdiAverageNormals)
};

// Writes the (width / 2) x (height / 2) image made from the 2 x 2 blocks of
// the width x height source; an odd last column or row is dropped.
void rdiHalveImage(const std::uint32_t* source, std::uint32_t width, std::uint32_t height, std::uint32_t* target,
                   HalvingFilter filter);
// The same for rows that lie `sourcePitch` and `targetPitch` bytes apart
// (multiples of 4), as in locked texture levels.
void rdiHalvePitchedImage(const void* source, std::int32_t sourcePitch, std::uint32_t width, std::uint32_t height,
                          void* target, std::int32_t targetPitch, HalvingFilter filter);

// The direction of four normal-map pixels averaged, with their alphas.
std::uint32_t rdiAverageNormals(const std::uint32_t pixels[4]);
// Adds the direction of one pixel to x, y, z and its alpha to the fourth value.
void rdiAccumulateNormal(std::uint32_t pixel, float accumulator[4]);
