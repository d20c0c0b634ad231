#pragma once
#include "platform/d3d8/Texture.h"

// A cube map: six faces, each with its chain of levels.
class IDirect3DCubeTexture8 : public IDirect3DBaseTexture8 {
public:
    IDirect3DCubeTexture8(ResourceOwner& owner, ResourceDesc desc, UINT edge, UINT levels,
                          PixelStore::Rules rules);

    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface);
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level);

    // Not part of Direct3D: IDirect3DSurface8::LockRectToOverwrite of a face level.
    HRESULT LockRectToOverwrite(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked);
    // Not part of Direct3D: a face level without touching the count (null when out of range).
    IDirect3DSurface8* Face(D3DCUBEMAP_FACES face, UINT level) const;

private:
    std::vector<std::unique_ptr<IDirect3DSurface8>> surfaces_; // face x levels + level
};
