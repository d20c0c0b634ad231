/*
 * Reads TGA pixels straight into a locked texture and builds the smaller levels from them without
 * an intermediate image. The loader must first confirm with rdiTgaPixelsAreTexels that file and
 * texture layouts agree, and must place the file at the first pixel. Each level is then halved
 * from the one above while both are locked.
 */
#include "render/TextureTgaLevels.h"

#include "foundation/FileStream.h"
#include "platform/d3d8/Texture.h"
#include "render/TextureFilters.h"
#include "render/TextureSettings.h"
#include "render/TextureSlots.h"

#include <cstdint>
#include <limits>

namespace {

// One read for rows that lie one after the other, else a read per row.
bool ReadRows(FileStream& file, const D3DLOCKED_RECT& level, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t rowBytes = std::uint64_t{width} * 4;
    auto* bits = static_cast<std::uint8_t*>(level.pBits);
    const std::uint64_t all = rowBytes * height;
    // At width 256 a pitch of 1024 allows one read; a wider pitch has padding that the file lacks.
    if (static_cast<std::uint64_t>(level.Pitch) == rowBytes && all <= std::numeric_limits<std::uint32_t>::max())
        return file.Read(bits, static_cast<std::uint32_t>(all)) == all;
    for (std::uint32_t y = 0; y < height; ++y)
        if (file.Read(bits + std::ptrdiff_t{y} * level.Pitch, static_cast<std::uint32_t>(rowBytes)) != rowBytes)
            return false;
    return true;
}

} // namespace

bool rdiTgaPixelsAreTexels(const TgaHeader& header, const PixelFormat& format)
{
    constexpr std::uint32_t kWholeWord = 0xFFFFFFFF;
    // The masks must cover all 32 bits, so a format without alpha bits is refused.
    return header.pixelDepth == 32 && (header.descriptor & kTgaTopToBottom) && format.bytesPerPixel == 4 &&
           format.alphaShift == 24 && format.redShift == 16 && format.greenShift == 8 && format.blueShift == 0 &&
           (format.alphaMask | format.redMask | format.greenMask | format.blueMask) == kWholeWord;
}

bool rdiReadTgaIntoLevels(TextureHandle handle, FileStream& file)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    IDirect3DTexture8* texture = t ? t->texture : nullptr;
    D3DLOCKED_RECT above{};
    // Without a lock nothing is read and the result is still true; false means that a read fell
    // short.
    if (!texture || FAILED(texture->LockRectToOverwrite(0, &above)))
        return true;
    UINT level = 0;
    std::uint32_t width = t->width, height = t->height;
    const bool read = ReadRows(file, above, width, height);
    // Stops before a side would reach 1: 16 x 8 fills 8 x 4 and 4 x 2, then ends.
    while (read && TextureBuildMipmaps && width / 2 > 1 && height / 2 > 1 && level + 1 < texture->GetLevelCount()) {
        D3DLOCKED_RECT below{};
        if (FAILED(texture->LockRectToOverwrite(level + 1, &below)))
            break;
        rdiHalvePitchedImage(above.pBits, above.Pitch, width, height, below.pBits, below.Pitch, HalvingFilter::Colour);
        // The upper level is unlocked only after it has been read; level then names the one still
        // locked.
        texture->UnlockRect(level++);
        above = below;
        width /= 2;
        height /= 2;
    }
    // Whichever way the loop ends, exactly this level is still locked.
    texture->UnlockRect(level);
    return read;
}
