/*
 * Builds a texture as a chain of contained surfaces, one per level, and forwards level calls to
 * them. The surfaces do the locking and recording; the texture records a lock or unlock itself
 * only when the level is out of range. levels_ owns the surfaces, so they last as long as the
 * texture.
 */
#include "platform/d3d8/Texture.h"

#include <algorithm>

UINT FullMipLevelCount(UINT width, UINT height, UINT depth)
{
    UINT largest = std::max({width, height, depth});
    UINT levels = 1;
    // Only the largest dimension matters: 256 x 64 gives 9 levels, since 256 halves eight times
    // before it reaches 1.
    while (largest > 1) {
        largest /= 2;
        ++levels;
    }
    return levels;
}

UINT MipSize(UINT size, UINT level)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the test. A size of 5 gives 5, 2,
    // 1, and stays at 1 from there.
    size = level < 32 ? size >> level : 0;
    return size ? size : 1;
}

IDirect3DTexture8::IDirect3DTexture8(ResourceOwner& owner, ResourceDesc desc, UINT width, UINT height, UINT levels,
                                     PixelStore::Rules rules)
    : IDirect3DBaseTexture8(owner, std::move(desc), levels)
{
    for (UINT level = 0; level < levels; ++level) {
        // Copied from Desc() because `desc` was moved into the base. Format, usage and pool carry
        // over to each level.
        ResourceDesc sub = Desc();
        sub.type = D3DRTYPE_SURFACE;
        sub.name += ".level" + std::to_string(level);
        levels_.push_back(std::make_unique<IDirect3DSurface8>(owner, sub, ResourceLife::Contained, this, MipSize(width, level),
                                                              MipSize(height, level), rules, level));
    }
}

IDirect3DSurface8* IDirect3DTexture8::Level(UINT level) const
{
    return level < levels_.size() ? levels_[level].get() : nullptr;
}

HRESULT IDirect3DTexture8::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
{
    IDirect3DSurface8* surface = Level(level);
    return surface ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

// The reference it adds counts on the texture, so a caller holding one level keeps the whole chain
// alive.
HRESULT IDirect3DTexture8::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = Level(level);
    // The caller's pointer is already null at this point, so no old value survives the error.
    if (!*surface)
        return D3DERR_INVALIDCALL;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DTexture8::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    IDirect3DSurface8* surface = Level(level);
    return surface ? surface->LockRect(locked, rect, flags) : Record("LockRect", {Name(), std::to_string(level)}, D3DERR_INVALIDCALL);
}

HRESULT IDirect3DTexture8::LockRectToOverwrite(UINT level, D3DLOCKED_RECT* locked)
{
    IDirect3DSurface8* surface = Level(level);
    return surface ? surface->LockRectToOverwrite(locked)
                   : Record("LockRect", {Name(), std::to_string(level)}, D3DERR_INVALIDCALL);
}

HRESULT IDirect3DTexture8::UnlockRect(UINT level)
{
    IDirect3DSurface8* surface = Level(level);
    return surface ? surface->UnlockRect() : Record("UnlockRect", {Name(), std::to_string(level)}, D3DERR_INVALIDCALL);
}
