/*
 * Fills a texture from a 32-bit image. The image is halved down to the texture's own size,
 * converted into level 0, then halved and converted again for each smaller level. Each halving
 * reads the result of the one before, so the caller's image and one work buffer take turns as
 * source and target. A level is locked, written row by row and unlocked before the next begins.
 */
#include "render/TextureConversion.h"

#include "platform/d3d8/CubeTexture.h"
#include "render/TexelFormat.h"
#include "render/TextureFilters.h"
#include "render/TextureImages.h"
#include "render/TextureSettings.h"
#include "render/TextureSlots.h"

#include <vector>

namespace {

// The bump kinds override the caller's choice because their bytes are signed. Two bytes of 0xFF
// (-1) and two of 0x01 average to 0, but read as unsigned they would give 0x80.
HalvingFilter FilterFor(const TextureRecord& t, bool vectorFilter)
{
    const std::uint32_t kind = t.kind & 0xFF;
    if (kind == kTextureBumpDuDv || kind == kTextureBumpDuDvLuminance)
        return HalvingFilter::SignedBytes;
    return vectorFilter ? HalvingFilter::Vector : HalvingFilter::Colour;
}

// Halves each face on its own, so that no 2 x 2 block spans two faces.
void HalveFaces(const std::uint32_t* source, std::uint32_t width, std::uint32_t height, std::uint32_t faces,
                std::uint32_t* target, HalvingFilter filter)
{
    // Both offsets count pixels, with the faces packed without gaps. For 64 x 64 faces, face 2
    // starts at 8192 in the source and at 2048 in the target.
    const std::size_t from = static_cast<std::size_t>(width) * height;
    const std::size_t to = static_cast<std::size_t>(width / 2) * (height / 2);
    for (std::uint32_t face = 0; face < faces; ++face)
        rdiHalveImage(source + face * from, width, height, target + face * to, filter);
}

bool WriteLevel(TextureHandle handle, const TextureRecord& t, const std::uint32_t* image, std::uint32_t width,
                std::uint32_t height, std::uint32_t level)
{
    if (!t.IsCube())
        return rdiConvertTextureLevel(handle, image, level, -1);
    const std::size_t faceSize = static_cast<std::size_t>(width) * height;
    for (std::uint32_t face = 0; face < kCubeFaces; ++face)
        if (!rdiConvertTextureLevel(handle, image + face * faceSize, level, static_cast<int>(face)))
            return false;
    return true;
}

// The whole level, every texel of which the caller writes.
HRESULT LockLevel(const TextureRecord& t, std::uint32_t level, int face, D3DLOCKED_RECT& locked,
                  D3DSURFACE_DESC& desc)
{
    // The description is fetched before the lock because the caller takes its row count and row
    // width from it.
    if (t.cubeTexture && face >= 0) {
        if (FAILED(t.cubeTexture->GetLevelDesc(level, &desc)))
            return D3DERR_INVALIDCALL;
        return t.cubeTexture->LockRectToOverwrite(static_cast<D3DCUBEMAP_FACES>(face), level, &locked);
    }
    if (!t.texture || FAILED(t.texture->GetLevelDesc(level, &desc)))
        return D3DERR_INVALIDCALL;
    return t.texture->LockRectToOverwrite(level, &locked);
}

// Must be given the same level and face as LockLevel, so that both pick the same texture object.
void UnlockLevel(const TextureRecord& t, std::uint32_t level, int face)
{
    if (t.cubeTexture && face >= 0)
        t.cubeTexture->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), level);
    else
        t.texture->UnlockRect(level);
}

} // namespace

bool rdiConvertTextureLevel(TextureHandle handle, const std::uint32_t* image, std::uint32_t level, int face)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    D3DLOCKED_RECT locked{};
    D3DSURFACE_DESC desc{};
    if (!t || !image || FAILED(LockLevel(*t, level, face, locked, desc)))
        return false;
    // The loop follows the surface's own size, so `image` must hold Width * Height packed pixels.
    // The target steps by the locked pitch, which may exceed the bytes of a row.
    for (UINT y = 0; y < desc.Height; ++y)
        rdiArgbRowToTexels(image + static_cast<std::size_t>(y) * desc.Width, desc.Width, t->pixelFormat,
                           static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch);
    UnlockLevel(*t, level, face);
    return true;
}

bool rdSetTexturePixels(TextureHandle handle, std::uint32_t* image, bool vectorFilter)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    if (!t || !image)
        return false;
    const std::int32_t shift = TextureDetailShift;
    const std::uint32_t faces = t->IsCube() ? kCubeFaces : 1;
    // With a shift of 1, a 256 wide texture takes a 512 wide image. At -1 the sizes stay as they
    // are and the halving loop below does not run.
    std::uint32_t width = shift == -1 ? t->width : t->width << shift;
    std::uint32_t height = shift == -1 ? t->height : t->height << shift;
    const HalvingFilter filter = FilterFor(*t, vectorFilter);
    // Sized for the first halving, the largest result written here. The second goes back into the
    // caller's image, which has room to spare.
    std::vector<std::uint32_t> work(static_cast<std::size_t>(width / 2) * (height / 2) * faces);
    std::uint32_t* current = image;
    std::uint32_t* spare = work.data();
    auto halve = [&] {
        HalveFaces(current, width, height, faces, spare, filter);
        std::swap(current, spare);
        width /= 2;
        height /= 2;
    };
    for (std::int32_t i = 0; i < shift; ++i)
        halve();
    std::uint32_t level = 0;
    if (!WriteLevel(handle, *t, current, width, height, level))
        return true;
    // Ends once the smaller side is 2: a 256 x 64 texture gets levels of height 64, 32, 16, 8, 4
    // and 2, the six that rdiTextureLevelCount asks for. A texture made with fewer levels ends the
    // loop when the next one cannot be locked.
    while (TextureBuildMipmaps && width / 2 > 1 && height / 2 > 1) {
        halve();
        if (!WriteLevel(handle, *t, current, width, height, ++level))
            break;
    }
    return true;
}
