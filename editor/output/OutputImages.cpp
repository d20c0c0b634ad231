/*
 * Prepares, shrinks and sharpens the pictures the editor writes out. A thumbnail takes two passes:
 * the picture is averaged into one 64 x 64 image, and that image is sharpened into a second. Both
 * targets must be created beforehand, since the passes only write through the pixel pointer in the
 * info they are given.
 */
#include "editor/output/OutputImages.h"

#include "editor/output/PixelAccess.h"

#include <algorithm>
#include <cstddef>

namespace {

// The source pixels [first, last) of output pixel i along one axis.
struct BoxSpan {
    int first = 0;
    int last = 0;
};

// Needs a size of at least 1. Both ends are truncated, so a span ends where the next begins: 100
// pixels (scale 1.5625) give [0, 1), [1, 3), [3, 4). The last line widens an empty span to one
// pixel.
BoxSpan SpanOf(int i, double scale, int size)
{
    BoxSpan span{static_cast<int>(i * scale), static_cast<int>((i + 1) * scale)};
    span.first = std::min(span.first, size - 1);
    span.last = std::max(std::min(span.last, size), span.first + 1);
    return span;
}

} // namespace

void CreateOutputImage(TgaImage& image, int width, int height, int bitsPerPixel, std::uint8_t alphaBits)
{
    TgaHeader header;
    header.imageType = bitsPerPixel == 8 ? kTgaGrayScale : kTgaTrueColor;
    header.width = static_cast<std::uint16_t>(width);
    header.height = static_cast<std::uint16_t>(height);
    header.pixelDepth = static_cast<std::uint8_t>(bitsPerPixel);
    // The mask keeps the alpha bits from disturbing the top-down flag.
    header.descriptor = static_cast<std::uint8_t>(kTgaTopToBottom | (alphaBits & kTgaAlphaBitsMask));
    image.Create(header);
}

void ScaleDownThumbnail(const std::uint8_t* picture, int width, int height, const TgaImageInfo& thumbnail)
{
    if (width <= 0 || height <= 0)
        return;
    const double sx = width / static_cast<double>(kThumbnailSize);
    const double sy = height / static_cast<double>(kThumbnailSize);
    for (int j = 0; j < kThumbnailSize; ++j) {
        const BoxSpan rows = SpanOf(j, sy, height);
        for (int i = 0; i < kThumbnailSize; ++i) {
            const BoxSpan columns = SpanOf(i, sx, width);
            unsigned sum[3] = {};
            for (int y = rows.first; y < rows.last; ++y)
                for (int x = columns.first; x < columns.last; ++x) {
                    const std::uint8_t* pixel = picture + (static_cast<std::size_t>(y) * width + x) * 3;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += pixel[c];
                }
            // At least 1, because SpanOf gives no empty span.
            const unsigned count = static_cast<unsigned>((rows.last - rows.first) * (columns.last - columns.first));
            // blue, green, red in the sums; red, green, blue for PutPixel24
            const std::uint8_t colour[3] = {static_cast<std::uint8_t>(sum[2] / count),
                                            static_cast<std::uint8_t>(sum[1] / count),
                                            static_cast<std::uint8_t>(sum[0] / count)};
            PutPixel24(colour, i, j, thumbnail);
        }
    }
}

// The two images must be different: a pixel overwritten in place would be read again as a
// neighbour. The target must be at least as large as the source.
void SharpenThumbnail(const TgaImageInfo& source, const TgaImageInfo& target)
{
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            std::uint8_t c[3], u[3], d[3], l[3], r[3];
            GetPixel24(c, x, y, source);
            GetPixel24(u, x, y - 1, source);
            GetPixel24(d, x, y + 1, source);
            GetPixel24(l, x - 1, y, source);
            GetPixel24(r, x + 1, y, source);
            std::uint8_t sharp[3];
            // The weights add up to 2 before the halving, so a flat area keeps its value: (600 -
            // 400) / 2 = 100. The sum is an int and can go negative before the clamp.
            for (int k = 0; k < 3; ++k)
                sharp[k] = static_cast<std::uint8_t>(std::clamp((6 * c[k] - u[k] - d[k] - l[k] - r[k]) / 2, 0, 255));
            PutPixel24(sharp, x, y, target);
        }
}

std::string ThumbnailPath(const std::string& meshFile, const std::string& brushText)
{
    // No dot is looked for; a name of four characters or fewer leaves an empty stem.
    return meshFile.substr(0, meshFile.size() > 4 ? meshFile.size() - 4 : 0) + brushText + ".tga";
}
