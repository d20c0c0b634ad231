/*
 * Builds the whole chain of volume levels up front and then routes each per-level call to the
 * right one. Level does the range check for the other methods, which turn its null into
 * D3DERR_INVALIDCALL. The texture owns the levels; GetVolumeLevel is the path that also adds a
 * reference.
 */
#include "platform/d3d8/VolumeTexture.h"

IDirect3DVolumeTexture8::IDirect3DVolumeTexture8(ResourceOwner& owner, ResourceDesc desc, UINT width, UINT height,
                                                 UINT depth, UINT levels, PixelStore::Rules rules)
    : IDirect3DBaseTexture8(owner, std::move(desc), levels)
{
    for (UINT level = 0; level < levels; ++level) {
        // A fresh copy on each pass keeps the ".level" suffixes from piling up in the name.
        ResourceDesc sub = Desc();
        sub.type = D3DRTYPE_VOLUME;
        sub.name += ".level" + std::to_string(level);
        // Every side is reduced separately: a 16x8x4 texture gets a 4x2x1 volume at level 2.
        levels_.push_back(std::make_unique<IDirect3DVolume8>(owner, sub, ResourceLife::Contained, this, MipSize(width, level),
                                                             MipSize(height, level), MipSize(depth, level), rules,
                                                             level));
    }
}

IDirect3DVolume8* IDirect3DVolumeTexture8::Level(UINT level) const
{
    return level < levels_.size() ? levels_[level].get() : nullptr;
}

HRESULT IDirect3DVolumeTexture8::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) const
{
    IDirect3DVolume8* volume = Level(level);
    return volume ? volume->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DVolumeTexture8::GetVolumeLevel(UINT level, IDirect3DVolume8** volume)
{
    if (!volume)
        return D3DERR_INVALIDCALL;
    *volume = Level(level);
    // A level out of range leaves the caller's pointer null. On success the caller owes one
    // Release.
    if (!*volume)
        return D3DERR_INVALIDCALL;
    (*volume)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DVolumeTexture8::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    IDirect3DVolume8* volume = Level(level);
    return volume ? volume->LockBox(locked, box, flags)
                  : Record("LockBox", {Name(), std::to_string(level)}, D3DERR_INVALIDCALL);
}

HRESULT IDirect3DVolumeTexture8::UnlockBox(UINT level)
{
    IDirect3DVolume8* volume = Level(level);
    return volume ? volume->UnlockBox() : Record("UnlockBox", {Name(), std::to_string(level)}, D3DERR_INVALIDCALL);
}
