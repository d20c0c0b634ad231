#pragma once
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/Volume.h"

// A volume texture with its chain of levels.
class IDirect3DVolumeTexture8 : public IDirect3DBaseTexture8 {
public:
    IDirect3DVolumeTexture8(ResourceOwner& owner, ResourceDesc desc, UINT width, UINT height, UINT depth,
                            UINT levels, PixelStore::Rules rules);

    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) const;
    HRESULT GetVolumeLevel(UINT level, IDirect3DVolume8** volume);
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags);
    HRESULT UnlockBox(UINT level);

    // Not part of Direct3D: a level without touching the count (null when out of range).
    IDirect3DVolume8* Level(UINT level) const;

private:
    std::vector<std::unique_ptr<IDirect3DVolume8>> levels_;
};
