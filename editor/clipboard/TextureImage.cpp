/*
 * Moves pictures between QImage and device textures, and merges a pasted picture with a texture's
 * own pixels. DeviceImageSize sets the common size: callers read at it, and WriteTextureImage
 * scales to it before handing the pixels over. Scaling and reading both take the nearest source
 * pixel by integer division, so no colours are blended.
 */
#include "editor/clipboard/TextureImage.h"

#include "render/RenderDeviceTexturePixels.h"
#include "render/TexelAccess.h"
#include "render/TextureConversion.h"
#include "render/TextureSlots.h"

#include <cstring>
#include <vector>

// A 256 x 256 texture with a shift of 1 gives 512 x 512; as a cube map it gives 512 x 3072.
QSize DeviceImageSize(TextureHandle handle)
{
    const TextureRecord* texture = rdiTextureRecord(handle);
    if (!texture)
        return {};
    const std::int32_t shift = TextureDetailShift;
    // A shift of -1 means no scaling here and must not reach <<, where a negative count is
    // undefined.
    const auto scaled = [shift](std::uint32_t edge) { return static_cast<int>(shift == -1 ? edge : edge << shift); };
    const int faces = texture->IsCube() ? 6 : 1;
    return {scaled(texture->width), scaled(texture->height) * faces};
}

// From 2 pixels to 4, columns 0 to 3 read source columns 0, 0, 1, 1. The result is ARGB32 even
// when no scaling is needed, and null if either picture is null.
QImage ScaleNearest(const QImage& picture, QSize size)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    if (source.size() == size)
        return source;
    QImage scaled(size, QImage::Format_ARGB32);
    if (scaled.isNull() || source.isNull())
        return {};
    for (int y = 0; y < size.height(); ++y) {
        // Multiplied in 64 bits before the division, so large edges do not overflow an int.
        const auto* in = reinterpret_cast<const QRgb*>(
            source.constScanLine(static_cast<int>(static_cast<long long>(y) * source.height() / size.height())));
        auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = in[static_cast<long long>(x) * source.width() / size.width()];
    }
    return scaled;
}

QImage ReadTextureImage(TextureHandle handle, QSize size)
{
    const auto levelWidth = static_cast<long long>(GetTextureWidth(handle));
    const auto levelHeight = static_cast<long long>(GetTextureHeight(handle));
    // The lock comes last in the test, so an early return does not leave the texture locked.
    if (levelWidth == 0 || levelHeight == 0 || size.isEmpty() || rdLockTexture(handle, 0) != 0)
        return {};
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int texelY = static_cast<int>(y * levelHeight / size.height());
        for (int x = 0; x < size.width(); ++x) {
            std::uint32_t r = 0, g = 0, b = 0, a = 255;
            GetTexturePixel(handle, static_cast<int>(x * levelWidth / size.width()), texelY, &r, &g, &b, &a);
            out[x] = qRgba(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a));
        }
    }
    rdUnlockTexture(handle, 0);
    return image;
}

// The caller's picture stays unchanged, as the pixels are copied into a buffer of their own.
bool WriteTextureImage(TextureHandle handle, const QImage& picture)
{
    const QSize size = DeviceImageSize(handle);
    if (size.isEmpty() || picture.isNull())
        return false;
    const QImage scaled = ScaleNearest(picture, size);
    if (scaled.isNull())
        return false;
    // rdSetTexturePixels works in the image it is given
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()));
    // Row by row, because the buffer has no gaps between rows and scanLine is the way to each row
    // of a QImage.
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width()),
                    scaled.constScanLine(y), 4 * static_cast<std::size_t>(size.width()));
    // This setting is global to the renderer, so its value is put back after the call, whether or
    // not the write worked.
    const bool buildMipmaps = TextureBuildMipmaps;
    TextureBuildMipmaps = true;
    const bool written = rdSetTexturePixels(handle, pixels.data(), false);
    TextureBuildMipmaps = buildMipmaps;
    return written;
}

// With texture pixel 0x80112233 and picture pixel 0xFF445566, the alpha case gives 0x66112233 and
// the colour case 0x80445566.
QImage MergePicture(const QImage& texture, const QImage& picture, bool intoAlpha)
{
    QImage merged = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage base = texture.convertToFormat(QImage::Format_ARGB32);
    // A texture of another size is treated like a null one: black under the new alpha, or opaque
    // under the new colours.
    const bool withBase = !base.isNull() && base.size() == merged.size();
    for (int y = 0; y < merged.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(merged.scanLine(y));
        const auto* kept = withBase ? reinterpret_cast<const QRgb*>(base.constScanLine(y)) : nullptr;
        for (int x = 0; x < merged.width(); ++x) {
            // Read before out[x] is overwritten, since merged starts as the picture and is changed
            // in place.
            const QRgb p = out[x];
            if (intoAlpha)
                out[x] = kept ? qRgba(qRed(kept[x]), qGreen(kept[x]), qBlue(kept[x]), qBlue(p)) : qRgba(0, 0, 0, qBlue(p));
            else
                out[x] = (p & 0xFFFFFFu) | (kept ? kept[x] & 0xFF000000u : 0xFF000000u);
        }
    }
    return merged;
}
