#pragma once
#include "platform/d3d8/Resource.h"
#include "platform/d3d8/Surface.h"

#include <memory>
#include <vector>

// Base of the three texture kinds; what SetTexture binds.
class IDirect3DBaseTexture8 : public IDirect3DResource8 {
public:
    DWORD GetLevelCount() const { return levelCount_; }

protected:
    IDirect3DBaseTexture8(ResourceOwner& owner, ResourceDesc desc, DWORD levelCount)
        : IDirect3DResource8(owner, std::move(desc), ResourceLife::FreeStanding), levelCount_(levelCount)
    {
    }

private:
    DWORD levelCount_;
};

// Number of levels of a full mip chain: down to 1 in every dimension.
UINT FullMipLevelCount(UINT width, UINT height, UINT depth = 1);
// Size of a level: halved per level, never below 1.
UINT MipSize(UINT size, UINT level);

// A 2D texture with its chain of levels.
class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
public:
    IDirect3DTexture8(ResourceOwner& owner, ResourceDesc desc, UINT width, UINT height, UINT levels,
                      PixelStore::Rules rules);

    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);

    // Not part of Direct3D: IDirect3DSurface8::LockRectToOverwrite of a level.
    HRESULT LockRectToOverwrite(UINT level, D3DLOCKED_RECT* locked);
    // Not part of Direct3D: a level without touching the count (null when out of range).
    IDirect3DSurface8* Level(UINT level) const;

private:
    std::vector<std::unique_ptr<IDirect3DSurface8>> levels_;
};
