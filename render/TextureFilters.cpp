/*
 * Shrinks 32-bit images to half size, making each target pixel from a 2 x 2 block of the source.
 * The walk over the blocks is one template with the averaging function as its parameter, so the
 * filter is chosen once per image and not for each pixel. The averages treat the bytes as unsigned
 * channels, as signed values or as a packed direction with alpha.
 */
#include "render/TextureFilters.h"

#include "foundation/Vector3.h"
#include "render/RenderDeviceTexturePixels.h"

namespace {

std::uint32_t Byte(std::uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// Each channel the sum of four divided by 4, two channels at a time: the
// sums of four bytes fit the 16-bit lanes.
std::uint32_t AverageColours(const std::uint32_t p[4])
{
    constexpr std::uint32_t kLanes = 0x00FF00FF;
    const std::uint32_t even = (p[0] & kLanes) + (p[1] & kLanes) + (p[2] & kLanes) + (p[3] & kLanes);
    const std::uint32_t odd =
        ((p[0] >> 8) & kLanes) + ((p[1] >> 8) & kLanes) + ((p[2] >> 8) & kLanes) + ((p[3] >> 8) & kLanes);
    // The shift pushes the low two bits of the upper lane into the top of the lower one, and the
    // mask removes them. Fractions are dropped: 10, 10, 10 and 13 give 43 / 4 = 10.
    return ((even >> 2) & kLanes) | ((odd >> 2) & kLanes) << 8;
}

std::uint32_t AverageSignedBytes(const std::uint32_t p[4])
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += static_cast<std::int8_t>(Byte(p[i], shift));
        // The shift rounds down, also below zero: -1, 0, 0 and 0 sum to -1, which gives -1 (0xFF)
        // and not 0. The mask keeps the sign bits out of the higher channels.
        result |= (static_cast<std::uint32_t>(sum >> 2) & 0xFF) << shift;
    }
    return result;
}

} // namespace

// Adds to what is there, so the caller must clear the accumulator first. Direction bytes map from
// 0..255 to -1..1, while alpha is summed as its raw byte value.
void rdiAccumulateNormal(std::uint32_t pixel, float accumulator[4])
{
    accumulator[0] += (static_cast<float>(Byte(pixel, 16)) / 255.0f - 0.5f) * 2.0f;
    accumulator[1] += (static_cast<float>(Byte(pixel, 8)) / 255.0f - 0.5f) * 2.0f;
    accumulator[2] += (static_cast<float>(Byte(pixel, 0)) / 255.0f - 0.5f) * 2.0f;
    accumulator[3] += static_cast<float>(Byte(pixel, 24));
}

std::uint32_t rdiAverageNormals(const std::uint32_t pixels[4])
{
    float sum[4] = {};
    for (int i = 0; i < 4; ++i)
        rdiAccumulateNormal(pixels[i], sum);
    Vector3 direction{sum[0], sum[1], sum[2]};
    // Normals that point in opposite directions cancel out and leave no length to normalise by.
    // The first pixel then stands for the block, with its own alpha.
    if (Vec3Dot(direction, direction) < 0.001f)
        return pixels[0];
    Vector3Normalize(direction, direction);
    // At most 1020 / 4 = 255, so the value fits the top byte.
    auto alpha = static_cast<std::uint32_t>(sum[3] / 4.0f);
    return rdiPackNormal(direction.x, direction.y, direction.z) | alpha << 24;
}

namespace {

template <std::uint32_t (*Average)(const std::uint32_t[4])>
void Halve(const void* source, std::int32_t sourcePitch, std::uint32_t width, std::uint32_t height, void* target,
           std::int32_t targetPitch)
{
    // An odd last column or row is left out: 5 x 3 becomes 2 x 1. A side of 1 gives no output at
    // all.
    const std::uint32_t halfWidth = width / 2, halfHeight = height / 2;
    const auto* sourceRows = static_cast<const std::uint8_t*>(source);
    auto* targetRows = static_cast<std::uint8_t*>(target);
    for (std::uint32_t y = 0; y < halfHeight; ++y) {
        // Pitches count bytes, so rows are found through byte pointers before being read as
        // pixels.
        const auto* top = reinterpret_cast<const std::uint32_t*>(sourceRows + std::ptrdiff_t{2 * y} * sourcePitch);
        const auto* bottom = reinterpret_cast<const std::uint32_t*>(sourceRows + std::ptrdiff_t{2 * y + 1} * sourcePitch);
        auto* out = reinterpret_cast<std::uint32_t*>(targetRows + std::ptrdiff_t{y} * targetPitch);
        for (std::uint32_t x = 0; x < halfWidth; ++x) {
            const std::uint32_t block[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
            out[x] = Average(block);
        }
    }
}

} // namespace

void rdiHalvePitchedImage(const void* source, std::int32_t sourcePitch, std::uint32_t width, std::uint32_t height,
                          void* target, std::int32_t targetPitch, HalvingFilter filter)
{
    switch (filter) {
    case HalvingFilter::Colour: Halve<AverageColours>(source, sourcePitch, width, height, target, targetPitch); break;
    case HalvingFilter::SignedBytes:
        Halve<AverageSignedBytes>(source, sourcePitch, width, height, target, targetPitch);
        break;
    case HalvingFilter::Vector: Halve<rdiAverageNormals>(source, sourcePitch, width, height, target, targetPitch); break;
    }
}

void rdiHalveImage(const std::uint32_t* source, std::uint32_t width, std::uint32_t height, std::uint32_t* target,
                   HalvingFilter filter)
{
    // Packed rows of 4 bytes per pixel. The width is halved before the multiplication, so a 5 wide
    // image has pitches of 20 and 8.
    rdiHalvePitchedImage(source, static_cast<std::int32_t>(width * 4), width, height, target,
                         static_cast<std::int32_t>(width / 2 * 4), filter);
}
