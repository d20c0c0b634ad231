/*
 * Pairs the pixel storage of one volume level with that level's index, on top of the behaviour
 * shared by resources.
 */
#pragma once
#include "platform/d3d8/PixelStore.h"
#include "platform/d3d8/Resource.h"

// One level of a volume texture.
class IDirect3DVolume8 : public IDirect3DResource8 {
public:
    IDirect3DVolume8(ResourceOwner& owner, ResourceDesc desc, ResourceLife life, IDirect3DResource8* container, UINT width, UINT height,
                     UINT depth, PixelStore::Rules rules, UINT sub);

    HRESULT GetDesc(D3DVOLUME_DESC* desc) const;
    HRESULT LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags);
    HRESULT UnlockBox();

    // Not part of Direct3D.
    PixelStore& Pixels() { return pixels_; }
    const PixelStore& Pixels() const { return pixels_; }
    UINT Sub() const { return sub_; }

private:
    PixelStore pixels_;
    // The volume texture passes its level number here, so 0 is the full-size level.
    UINT sub_;
};
