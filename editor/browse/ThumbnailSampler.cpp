/*
 * Loads a .tga, turns its pixels into 32-bit ARGB and picks the nearest source pixel for each
 * pixel of a picture no larger than the asked size. A failure on the way gives back the still
 * empty picture, without a size text.
 */
#include "editor/browse/ThumbnailSampler.h"

#include "foundation/TgaImage.h"
#include "render/TextureImages.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The image as 0xAARRGGBB pixels, rows from the top; empty for a depth
// without a colour meaning.
std::vector<std::uint32_t> ArgbPixels(const TgaImageInfo& info)
{
    if (info.pixelDepth != 8)
        return rdiTgaToArgb(info);
    std::vector<std::uint32_t> image(static_cast<std::size_t>(info.width) * info.height);
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Grey 0x40 becomes 0xFF404040.
        const std::uint32_t grey = info.pixels[i];
        image[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
    return image;
}

} // namespace

ThumbnailPicture SampleThumbnail(const char* path, int size)
{
    ThumbnailPicture picture;
    TgaImage tga;
    TgaImageInfo info;
    if (size <= 0 || tga.Load(path) != kTgaOk || tga.GetInfo(info) != kTgaOk || !info.pixels)
        return picture;
    const std::vector<std::uint32_t> pixels = ArgbPixels(info);
    const int w = info.width, h = info.height;
    if (pixels.empty() || w == 0 || h == 0)
        return picture;
    const float step = std::max(1.0f, static_cast<float>(std::max(w, h)) / static_cast<float>(size));
    int columns = 0, rows = 0;
    // Counts with the same truncation the sampling loops use, so no index passes the source edge.
    // A 100 x 300 image at size 120 has step 2.5: column 40 would read source column 100, so the
    // picture gets 40 columns and 120 rows.
    while (columns < size && static_cast<int>(static_cast<float>(columns) * step) < w)
        ++columns;
    while (rows < size && static_cast<int>(static_cast<float>(rows) * step) < h)
        ++rows;
    picture.image = QImage(columns, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        const std::size_t r = static_cast<std::size_t>(static_cast<float>(y) * step);
        auto* line = reinterpret_cast<std::uint32_t*>(picture.image.scanLine(y));
        for (int x = 0; x < columns; ++x)
            line[x] = 0xFF000000u | pixels[r * static_cast<std::size_t>(w) + static_cast<std::size_t>(static_cast<float>(x) * step)];
    }
    // Three ints of at most 11 characters, three letters and the ending zero need 37 bytes.
    char text[48];
    std::snprintf(text, sizeof text, "%dx%dx%db", w, h, info.pixelDepth);
    picture.sizeText = text;
    return picture;
}
