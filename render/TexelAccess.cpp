/*
 * Reads single texels from a locked texture and, on top of that, saves a whole level as an image
 * file. The reader does no locking: it works from the pointer and pitch in the texture's record,
 * so the saver holds the lock around its loop.
 */
#include "render/TexelAccess.h"

#include "foundation/TgaImage.h"
#include "render/TexelFormat.h"
#include "render/RenderDeviceTexturePixels.h"
#include "render/TextureSlots.h"

int GetTexturePixel(TextureHandle handle, int x, int y, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue,
                    std::uint32_t* alpha)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    if (!t || !t->lockedBits || x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= t->width ||
        static_cast<std::uint32_t>(y) >= t->height)
        return -1;
    const PixelFormat& format = t->pixelFormat;
    // Rows are rowPitch bytes apart, which can be more than the texels fill. With a pitch of 256
    // and 2 bytes per texel, texel (3, 2) starts at byte 2 * 256 + 3 * 2 = 518.
    const auto* bytes = static_cast<const std::uint8_t*>(t->lockedBits) + static_cast<std::ptrdiff_t>(y) * t->rowPitch +
                        static_cast<std::ptrdiff_t>(x) * format.bytesPerPixel;
    const TexelChannels c = rdiTexelToChannels(rdiReadTexel(bytes, format.bytesPerPixel), format);
    *red = c.red;
    *green = c.green;
    *blue = c.blue;
    *alpha = (t->kind & 0xFF) == kTextureColorAlpha ? c.alpha : 255;
    return 0;
}

void rdSaveTextureTga(TextureHandle handle, const char* fileName)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    if (!t || rdLockTexture(handle, 0) != 0)
        return;
    // The lock has succeeded by now, so it must be released on this way out too.
    if (!t->lockedBits) {
        rdUnlockTexture(handle, 0);
        return;
    }
    TgaHeader header;
    header.imageType = kTgaTrueColor;
    header.width = static_cast<std::uint16_t>(t->width);
    header.height = static_cast<std::uint16_t>(t->height);
    header.pixelDepth = 32;
    header.descriptor = kTgaTopToBottom;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(t->width) * t->height * 4);
    for (int y = 0; y < header.height; ++y)
        for (int x = 0; x < header.width; ++x) {
            std::uint32_t r = 0, g = 0, b = 0, a = 0;
            GetTexturePixel(handle, x, y, &r, &g, &b, &a);
            // A true-colour .tga file stores its pixels as blue, green, red, alpha.
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                         static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(a)});
        }
    // The texels are copied by now, so the texture need not stay locked while the file is written.
    rdUnlockTexture(handle, 0);
    TgaImage image;
    image.Create(header);
    image.SetPixels(std::move(pixels));
    image.Save(fileName);
}
