/*
 * Writes single pixels into a locked texture and packs float colours and normals into 32-bit
 * words. rdLockTexture stores the address and pitches in the texture's record, the put functions
 * pack the channels with the record's shifts and masks and write at that address, and
 * rdUnlockTexture clears it again. A non-null lockedBits is the mark of a locked texture that
 * these functions check.
 */
#include "render/RenderDeviceTexturePixels.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VolumeTexture.h"
#include "render/RenderDeviceState.h"

#include <algorithm>

namespace {
TextureRecord* Record(TextureHandle handle)
{
    return handle >= 0 && handle < kMaxTextures ? g_renderDevice.textures[handle].get() : nullptr;
}

// Moves an 8-bit value to its channel and cuts the low bits the format lacks: with shift 8 and
// mask 0xF800, 255 becomes 0xFF00, then 0xF800; with shift -3 and mask 0x1F it becomes 31.
std::uint32_t PackChannel(std::uint32_t value, std::int32_t shift, std::uint32_t mask)
{
    const std::uint32_t moved = shift >= 0 ? value << shift : value >> -shift;
    return moved & mask;
}

bool InsideLevel(const TextureRecord& t, int x, int y, int z)
{
    // Textures other than volumes have one slice, so z must be 0.
    const std::uint32_t depth = t.volume ? t.depth : 1;
    return x >= 0 && y >= 0 && z >= 0 && static_cast<std::uint32_t>(x) < t.width &&
        static_cast<std::uint32_t>(y) < t.height && static_cast<std::uint32_t>(z) < depth;
}

void StorePixel(std::uint8_t* at, std::uint32_t pixel, std::uint32_t bytes)
{
    // Falls through from the top byte to the lowest, so 0xF81F in 2 bytes is stored as 0x1F, 0xF8.
    switch (bytes) {
    case 4:
        at[3] = static_cast<std::uint8_t>(pixel >> 24);
        [[fallthrough]];
    case 3:
        at[2] = static_cast<std::uint8_t>(pixel >> 16);
        [[fallthrough]];
    case 2:
        at[1] = static_cast<std::uint8_t>(pixel >> 8);
        [[fallthrough]];
    case 1:
        at[0] = static_cast<std::uint8_t>(pixel);
        break;
    default:
        break;
    }
}

std::uint32_t ChannelByte(float value)
{
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(value * 255.0f), 0, 255));
}
}

int rdLockTexture(TextureHandle handle, int cubeFace)
{
    TextureRecord* t = Record(handle);
    if (!t || t->lockedBits)
        return -1;
    // DISCARD drops the old pixels, so a dynamic texture must be filled anew after each lock.
    const DWORD flags = t->dynamic ? DWORD{D3DLOCK_DISCARD} : 0;
    // Stays a failure when the resource is missing or the cube face is out of range.
    HRESULT hr = E_FAIL;
    if (t->volume) {
        D3DLOCKED_BOX box;
        if (t->volumeTexture)
            hr = t->volumeTexture->LockBox(0, &box, nullptr, flags);
        t->lockBox[0] = -1;
        t->lockedBits = SUCCEEDED(hr) ? box.pBits : nullptr;
        t->rowPitch = box.RowPitch;
        t->slicePitch = box.SlicePitch;
    } else {
        D3DLOCKED_RECT rect;
        if (t->IsCube() && t->cubeTexture && cubeFace >= 0 && cubeFace < 6)
            hr = t->cubeTexture->LockRect(static_cast<D3DCUBEMAP_FACES>(cubeFace), 0, &rect, nullptr, flags);
        else if (!t->IsCube() && t->texture)
            hr = t->texture->LockRect(0, &rect, nullptr, flags);
        if (!t->IsCube())
            t->lockRect[0] = -1;
        t->lockedBits = SUCCEEDED(hr) ? rect.pBits : nullptr;
        t->rowPitch = rect.Pitch;
    }
    if (!t->lockedBits) {
        t->rowPitch = 0;
        t->slicePitch = 0;
        return -1;
    }
    return 0;
}

// cubeFace has to repeat the face given to rdLockTexture.
int rdUnlockTexture(TextureHandle handle, int cubeFace)
{
    TextureRecord* t = Record(handle);
    if (!t || !t->lockedBits)
        return -1;
    if (t->volume)
        t->volumeTexture->UnlockBox(0);
    else if (t->IsCube())
        t->cubeTexture->UnlockRect(static_cast<D3DCUBEMAP_FACES>(cubeFace), 0);
    else
        t->texture->UnlockRect(0);
    t->lockedBits = nullptr;
    t->rowPitch = 0;
    t->slicePitch = 0;
    return 0;
}

int rdPutPixelRgb(TextureHandle handle, int x, int y, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return rdPutPixelRgba(handle, x, y, 0, red, green, blue, 0);
}

int rdPutPixelRgba(TextureHandle handle, int x, int y, int z, std::uint32_t red, std::uint32_t green,
                   std::uint32_t blue, std::uint32_t alpha)
{
    const TextureRecord* t = Record(handle);
    if (!t || !t->lockedBits || !InsideLevel(*t, x, y, z))
        return -1;
    const PixelFormat& f = t->pixelFormat;
    const std::uint32_t pixel = PackChannel(red, f.redShift, f.redMask) |
        PackChannel(green, f.greenShift, f.greenMask) | PackChannel(blue, f.blueShift, f.blueMask) |
        PackChannel(alpha, f.alphaShift, f.alphaMask);
    // Pitches are in bytes and may exceed the pixel data of a row: with pitch 256 and 2 bytes per
    // pixel, (3, 2) lies at 2 x 256 + 3 x 2 = 518.
    std::uint8_t* at = static_cast<std::uint8_t*>(t->lockedBits) + static_cast<std::ptrdiff_t>(z) * t->slicePitch +
        static_cast<std::ptrdiff_t>(y) * t->rowPitch + static_cast<std::ptrdiff_t>(x) * f.bytesPerPixel;
    StorePixel(at, pixel, f.bytesPerPixel);
    return 0;
}

std::uint32_t rdColorToArgb(ColorValue colour)
{
    return (ChannelByte(colour.alpha) << 24) | (ChannelByte(colour.red) << 16) | (ChannelByte(colour.green) << 8) |
        ChannelByte(colour.blue);
}

// The normal (0, 0, 1) gives 0x007F7FFF, since 0 maps to 127.5, cut to 127.
std::uint32_t rdiPackNormal(float x, float y, float z)
{
    auto component = [](float c) { return ChannelByte((c + 1.0f) * 0.5f); };
    return (component(x) << 16) | (component(y) << 8) | component(z);
}
