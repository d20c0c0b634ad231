#pragma once
#include "platform/d3d8/PixelStore.h"
#include "platform/d3d8/Resource.h"

// A 2D image: a texture level, a cube face level, a back buffer, a depth
// buffer or an image surface in system memory.
class IDirect3DSurface8 : public IDirect3DResource8 {
public:
    IDirect3DSurface8(ResourceOwner& owner, ResourceDesc desc, ResourceLife life, IDirect3DResource8* container, UINT width, UINT height,
                      PixelStore::Rules rules, UINT sub = 0);

    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();
    // Not part of Direct3D: a lock of the whole surface whose holder writes
    // every pixel before it unlocks, so a surface never written is not
    // cleared first (PixelStore::LockToOverwrite); logged as the whole lock.
    HRESULT LockRectToOverwrite(D3DLOCKED_RECT* locked);

    // Not part of Direct3D.
    PixelStore& Pixels() { return pixels_; }
    const PixelStore& Pixels() const { return pixels_; }
    UINT Sub() const { return sub_; } // index within its container

private:
    PixelStore pixels_;
    UINT sub_;
};
