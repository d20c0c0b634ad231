/*
 * Derives per-pixel slope data from image bytes, one packed 32-bit word per pixel in row order.
 * Both builders view the image through HeightImage, but they treat edges differently: the du/dv
 * map wraps around to the opposite side, while the normal map takes neighbours outside the image
 * as level with the centre.
 */
#include "render/HeightMaps.h"

#include "foundation/Vector3.h"
#include "render/RenderDeviceTexturePixels.h"

namespace {

// Borrows the pixels of the image info, which must outlive it.
struct HeightImage {
    const std::uint8_t* pixels;
    int width;
    int height;
    int bytes;

    const std::uint8_t* At(int x, int y) const
    {
        return pixels + (static_cast<std::size_t>(y) * width + x) * bytes;
    }
    // Adding the size first keeps the remainder from going negative: x = -1 in a width of 4 gives
    // 3. Coordinates may lie at most one image size below 0.
    const std::uint8_t* Wrapped(int x, int y) const { return At((x + width) % width, (y + height) % height); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

HeightImage Describe(const TgaImageInfo& info)
{
    return {info.pixels, info.width, info.height, info.pixelDepth / 8};
}

// Ring order of the eight neighbours, y growing downward.
constexpr int kRing[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

float Height(const HeightImage& image, int x, int y, float bumpScale)
{
    return static_cast<float>(image.At(x, y)[0]) * bumpScale * 0.1f;
}

Vector3 SurfaceNormal(const HeightImage& image, int x, int y, float bumpScale)
{
    const float centre = Height(image, x, y, bumpScale);
    Vector3 slopes[8];
    for (int i = 0; i < 8; ++i) {
        const int nx = x + kRing[i][0], ny = y + kRing[i][1];
        const float rise = image.Inside(nx, ny) ? Height(image, nx, ny, bumpScale) - centre : 0.0f;
        slopes[i] = {static_cast<float>(kRing[i][0]), static_cast<float>(kRing[i][1]), rise};
    }
    Vector3 sum{0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // Neighbouring slopes in ring order each give a cross product with z = 1, so the sum has z
        // = 8 whatever the heights and can be normalised. A flat area yields (0, 0, 1).
        const Vector3 c = Vec3Cross(slopes[i], slopes[(i + 1) % 8]);
        sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
    }
    Vector3Normalize(sum, sum);
    return sum;
}

} // namespace

std::vector<std::uint32_t> rdiBuildDuDvMap(const TgaImageInfo& info, float bumpScale)
{
    const HeightImage image = Describe(info);
    int divisor = static_cast<int>(bumpScale);
    if (divisor == 0)
        divisor = 1;
    std::vector<std::uint32_t> map(static_cast<std::size_t>(image.width) * image.height);
    auto out = map.begin();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Signed differences keep their low byte in two's complement. Red 10 on the right and
            // 30 on the left with a divisor of 2 give -10, stored as 0xF6.
            const int du = (image.Wrapped(x + 1, y)[2] - image.Wrapped(x - 1, y)[2]) / divisor;
            const int dv = (image.Wrapped(x, y + 1)[2] - image.Wrapped(x, y - 1)[2]) / divisor;
            const std::uint32_t luminance = image.At(x, y)[1];
            *out++ = luminance << 16 | (static_cast<std::uint32_t>(dv) & 0xFF) << 8 |
                     (static_cast<std::uint32_t>(du) & 0xFF);
        }
    return map;
}

std::vector<std::uint32_t> rdiBuildNormalMap(const TgaImageInfo& info, float bumpScale)
{
    const HeightImage image = Describe(info);
    std::vector<std::uint32_t> map(static_cast<std::size_t>(image.width) * image.height);
    auto out = map.begin();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Vector3 n = SurfaceNormal(image, x, y, bumpScale);
            // With one byte per pixel, index 1 would read the next pixel, or past the end at the
            // last one.
            const std::uint32_t alpha = image.bytes >= 3 ? image.At(x, y)[1] : 0;
            *out++ = rdiPackNormal(n.x, n.y, n.z) | alpha << 24;
        }
    return map;
}
