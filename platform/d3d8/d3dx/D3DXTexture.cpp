/*
 * Creates 2D and cube textures from .dds data in memory. Both public creators pack their arguments
 * into a Request and call Load, which parses the file, settles the final size, format and level
 * count, creates the texture and runs FillFace on each face. The Make and Access overloads hide
 * the differences between the two texture types, so the filling code is shared. Pixels are copied
 * raw where possible and otherwise pass through 32-bit ARGB.
 */
#include "platform/d3d8/d3dx/D3DXTexture.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Formats.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/d3dx/DdsFile.h"
#include "platform/d3d8/d3dx/DdsPixels.h"

#include <cstring>
#include <functional>
#include <type_traits>

namespace {
std::span<const std::byte> Bytes(const void* data, UINT size)
{
    return {static_cast<const std::byte*>(data), size};
}

UINT OrFile(UINT requested, UINT file)
{
    // Both D3DX_DEFAULT and 0 stand for the file's own value.
    return requested == D3DX_DEFAULT || requested == 0 ? file : requested;
}

void Describe(const DdsImage& image, D3DXIMAGE_INFO* info)
{
    // Reports the file, not the texture made from it: a 256x256 file loaded at 64x64 still reads
    // 256x256. A null info is allowed.
    if (info)
        *info = {image.width, image.height, 1, image.levels, image.format,
                 image.cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS};
}

// The file's level of exactly this size, or -1.
int SourceLevel(const DdsImage& image, UINT width, UINT height)
{
    // Both sides must match: for a 256x256 file with a full chain, 64x64 finds level 2, while
    // 64x32 finds nothing.
    for (UINT k = 0; k < image.levels; ++k)
        if (MipSize(image.width, k) == width && MipSize(image.height, k) == height)
            return static_cast<int>(k);
    return -1;
}

std::vector<std::uint32_t> Decoded(const DdsImage& image, UINT face, int level, D3DCOLOR colorKey)
{
    const auto k = static_cast<UINT>(level);
    std::vector<std::uint32_t> argb =
        DdsLevelToArgb(image.format, image.Surface(face, k), MipSize(image.width, k), MipSize(image.height, k));
    // A key of 0 means no key. The comparison covers all 32 bits, so 0xFFFF00FF matches opaque
    // magenta but not the same colour with another alpha.
    if (colorKey)
        for (std::uint32_t& p : argb)
            if (p == colorKey)
                p = 0;
    return argb;
}

void CopyRows(std::span<const std::byte> level, D3DFORMAT format, UINT width, UINT height, const D3DLOCKED_RECT& to)
{
    // The file's rows lie end to end, while the locked surface steps by its Pitch, which can be
    // larger; one memcpy of the whole level would misplace rows.
    const std::size_t rowBytes = FormatRowBytes(format, width);
    for (UINT row = 0; row < FormatRows(format, height); ++row)
        std::memcpy(static_cast<std::byte*>(to.pBits) + static_cast<std::size_t>(row) * to.Pitch,
                    level.data() + row * rowBytes, rowBytes);
}

// Locks and unlocks one level of the texture being filled.
struct LevelAccess {
    // Wraps the lock calls so FillFace need not know the texture type or the cube face.
    std::function<HRESULT(UINT, D3DLOCKED_RECT&)> lock;
    std::function<HRESULT(UINT)> unlock;
};

struct Target {
    D3DFORMAT format;
    UINT width;
    UINT height;
    UINT levels;
    D3DCOLOR colorKey;
};

// Fills the levels of one face: the file's level of each size as it stands
// when the formats agree, else converted; sizes the file lacks come from the
// level above (or, for level 0, the file's largest level) through a box filter.
HRESULT FillFace(const DdsImage& image, UINT face, const Target& target, const LevelAccess& access)
{
    // Holds the previous level's pixels only while decoded is true; after a raw copy its contents
    // are stale.
    std::vector<std::uint32_t> argb;
    bool decoded = false;
    // Index of the file level used for the previous texture level, or -1 if that level was
    // filtered. The previous sizes start as the file's, because a resized level 0 is filtered from
    // file level 0.
    int previousSource = -1;
    UINT previousWidth = image.width, previousHeight = image.height;
    for (UINT level = 0; level < target.levels; ++level) {
        const UINT w = MipSize(target.width, level), h = MipSize(target.height, level);
        const int source = SourceLevel(image, w, h);
        D3DLOCKED_RECT locked{};
        if (HRESULT hr = access.lock(level, locked); FAILED(hr))
            return hr;
        bool written = true;
        // A raw copy avoids a lossy round trip through ARGB. A colour key rules it out, since
        // pixels must then be inspected.
        if (source >= 0 && image.format == target.format && !target.colorKey) {
            CopyRows(image.Surface(face, static_cast<UINT>(source)), target.format, w, h, locked);
            decoded = false;
        } else {
            // Three sources, in order: the file's own level, the file level behind the previous
            // raw copy, or the pixels already in argb. For a one-level 64x64 file kept in its
            // format, level 0 is copied raw, level 1 decodes file level 0 and filters 64 to 32,
            // and level 2 filters argb from 32 to 16.
            if (source >= 0)
                argb = Decoded(image, face, source, target.colorKey);
            else if (!decoded)
                argb = DdsResample(Decoded(image, face, level == 0 ? 0 : previousSource, target.colorKey),
                                   previousWidth, previousHeight, w, h);
            else
                argb = DdsResample(argb, previousWidth, previousHeight, w, h);
            decoded = true;
            written = DdsArgbToLevel(target.format, argb, w, h, static_cast<std::byte*>(locked.pBits),
                                     static_cast<std::size_t>(locked.Pitch));
        }
        // Unlocked before the result is tested, so a failed conversion does not leave the level
        // locked.
        access.unlock(level);
        if (!written)
            return D3DERR_INVALIDCALL;
        previousSource = source;
        previousWidth = w;
        previousHeight = h;
    }
    return D3D_OK;
}

// What the caller asks for; sizes and levels may be D3DX_DEFAULT (or 0).
struct Request {
    UINT width;
    UINT height;
    UINT mipLevels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    D3DCOLOR colorKey;
};

Target TargetOf(const DdsImage& image, const Request& r)
{
    Target t{r.format == D3DFMT_UNKNOWN ? image.format : r.format, OrFile(r.width, image.width),
             OrFile(r.height, image.height), 0, r.colorKey};
    const UINT full = FullMipLevelCount(t.width, t.height);
    // A larger request is cut to the full chain: 20 levels for a 256x256 texture become 9.
    t.levels = r.mipLevels == D3DX_DEFAULT || r.mipLevels == 0 ? full : std::min(r.mipLevels, full);
    return t;
}

HRESULT Make(IDirect3DDevice8* device, const Target& t, const Request& r, IDirect3DTexture8** made)
{
    return device->CreateTexture(t.width, t.height, t.levels, r.usage, t.format, r.pool, made);
}

HRESULT Make(IDirect3DDevice8* device, const Target& t, const Request& r, IDirect3DCubeTexture8** made)
{
    // A cube has one side length, so only the width is passed; the cube entry point puts its size
    // in both width and height.
    return device->CreateCubeTexture(t.width, t.levels, r.usage, t.format, r.pool, made);
}

// The face is unnamed because a 2D texture has just one; the parameter lets Load call both
// overloads alike. The lambdas hold a plain pointer, so the texture must outlive them.
LevelAccess Access(IDirect3DTexture8* texture, UINT)
{
    return {[texture](UINT level, D3DLOCKED_RECT& locked) { return texture->LockRect(level, &locked, nullptr, 0); },
            [texture](UINT level) { return texture->UnlockRect(level); }};
}

LevelAccess Access(IDirect3DCubeTexture8* texture, UINT face)
{
    const auto f = static_cast<D3DCUBEMAP_FACES>(face);
    return {[texture, f](UINT level, D3DLOCKED_RECT& locked) { return texture->LockRect(f, level, &locked, nullptr, 0); },
            [texture, f](UINT level) { return texture->UnlockRect(f, level); }};
}

// Reads the image, makes the texture and fills every face; on failure
// nothing is left behind.
template <typename Texture>
HRESULT Load(IDirect3DDevice8* device, const void* data, UINT dataSize, const Request& request, D3DXIMAGE_INFO* info,
             Texture** texture)
{
    if (texture)
        *texture = nullptr;
    if (!device || !data || !texture)
        return D3DERR_INVALIDCALL;
    DdsImage image;
    // The file's kind must match the requested texture: a cube map is refused by the 2D function
    // and a plain image by the cube function.
    if (!ReadDdsImage(Bytes(data, dataSize), image) || image.cube != std::is_same_v<Texture, IDirect3DCubeTexture8>)
        return D3DXERR_INVALIDDATA;
    Target target = TargetOf(image, request);
    Texture* made = nullptr;
    HRESULT hr = Make(device, target, request, &made);
    if (FAILED(hr))
        return hr;
    // Takes the count from the texture itself, so FillFace locks only levels that exist.
    target.levels = made->GetLevelCount();
    for (UINT face = 0; face < image.Faces() && SUCCEEDED(hr); ++face)
        hr = FillFace(image, face, target, Access(made, face));
    // The loop stops at the first face that fails, and the half-filled texture is released here;
    // the caller's pointer is still null and info is untouched.
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    Describe(image, info);
    *texture = made;
    return D3D_OK;
}
}

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT dataSize, D3DXIMAGE_INFO* info)
{
    if (!data || !info)
        return D3DERR_INVALIDCALL;
    DdsImage image;
    if (!ReadDdsImage(Bytes(data, dataSize), image))
        return D3DXERR_INVALIDDATA;
    Describe(image, info);
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT dataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD, DWORD, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY*, IDirect3DTexture8** texture)
{
    return Load(device, data, dataSize, {width, height, mipLevels, usage, format, pool, colorKey}, info, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT dataSize, UINT size,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD,
                                                DWORD, D3DCOLOR colorKey, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                                IDirect3DCubeTexture8** texture)
{
    return Load(device, data, dataSize, {size, size, mipLevels, usage, format, pool, colorKey}, info, texture);
}
