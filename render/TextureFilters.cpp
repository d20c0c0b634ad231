#include "render/TextureFilters.h"

#include "foundation/Vector3.h"
#include "render/RenderDeviceTexturePixels.h"

namespace {

std::uint32_t Byte(std::uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

std::uint32_t AverageColours(const std::uint32_t p[4])
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((Byte(p[0], shift) + Byte(p[1], shift) + Byte(p[2], shift) + Byte(p[3], shift)) / 4) << shift;
    return result;
}

std::uint32_t AverageSignedBytes(const std::uint32_t p[4])
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += static_cast<std::int8_t>(Byte(p[i], shift));
        result |= (static_cast<std::uint32_t>(sum >> 2) & 0xFF) << shift;
    }
    return result;
}

} // namespace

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
    if (Vec3Dot(direction, direction) < 0.001f)
        return pixels[0];
    Vector3Normalize(direction, direction);
    auto alpha = static_cast<std::uint32_t>(sum[3] / 4.0f);
    return rdiPackNormal(direction.x, direction.y, direction.z) | alpha << 24;
}

void rdiHalveImage(const std::uint32_t* source, std::uint32_t width, std::uint32_t height, std::uint32_t* target,
                   HalvingFilter filter)
{
    const std::uint32_t halfWidth = width / 2, halfHeight = height / 2;
    for (std::uint32_t y = 0; y < halfHeight; ++y) {
        const std::uint32_t* top = source + static_cast<std::size_t>(2 * y) * width;
        const std::uint32_t* bottom = top + width;
        for (std::uint32_t x = 0; x < halfWidth; ++x) {
            const std::uint32_t block[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
            std::uint32_t& out = target[static_cast<std::size_t>(y) * halfWidth + x];
            switch (filter) {
            case HalvingFilter::Colour: out = AverageColours(block); break;
            case HalvingFilter::SignedBytes: out = AverageSignedBytes(block); break;
            case HalvingFilter::Vector: out = rdiAverageNormals(block); break;
            }
        }
    }
}
