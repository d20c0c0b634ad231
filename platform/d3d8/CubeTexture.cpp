/*
 * Stores a cube map as one flat list of surfaces, built in full by the constructor and never
 * resized afterwards. Calls that name a face and level go through Face, which checks the range and
 * finds the surface; the work is then left to that surface.
 */
#include "platform/d3d8/CubeTexture.h"

IDirect3DCubeTexture8::IDirect3DCubeTexture8(ResourceOwner& owner, ResourceDesc desc, UINT edge, UINT levels,
                                             PixelStore::Rules rules)
    : IDirect3DBaseTexture8(owner, std::move(desc), levels)
{
    for (UINT face = 0; face < 6; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            // Copied from the base's Desc(), because the desc parameter has already been moved
            // from. The copy becomes a surface with its own name, such as "name.face2.level1".
            ResourceDesc sub = Desc();
            sub.type = D3DRTYPE_SURFACE;
            sub.name += ".face" + std::to_string(face) + ".level" + std::to_string(level);
            UINT size = MipSize(edge, level);
            // Appended in the order that Face computes its index by, so swapping the two loops
            // would make it return the wrong surfaces.
            surfaces_.push_back(
                std::make_unique<IDirect3DSurface8>(owner, sub, ResourceLife::Contained, this, size, size, rules, face * levels + level));
        }
    }
}

IDirect3DSurface8* IDirect3DCubeTexture8::Face(D3DCUBEMAP_FACES face, UINT level) const
{
    if (face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= GetLevelCount())
        return nullptr;
    // With 3 levels, face 2 at level 1 is entry 2 * 3 + 1 = 7.
    return surfaces_[face * GetLevelCount() + level].get();
}

HRESULT IDirect3DCubeTexture8::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
{
    // Any face would do, since all six have the same size and format at a given level.
    IDirect3DSurface8* surface = Face(D3DCUBEMAP_FACE_POSITIVE_X, level);
    return surface ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DCubeTexture8::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = Face(face, level);
    // On failure the caller's pointer has already been set to null. On success the caller owns the
    // reference added below and must release it.
    if (!*surface)
        return D3DERR_INVALIDCALL;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DCubeTexture8::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                        DWORD flags)
{
    IDirect3DSurface8* surface = Face(face, level);
    // With no surface to pass the call to, the failure is recorded here under the cube texture's
    // own name.
    if (!surface)
        return Record("LockRect", {Name(), std::to_string(face), std::to_string(level)}, D3DERR_INVALIDCALL);
    return surface->LockRect(locked, rect, flags);
}

HRESULT IDirect3DCubeTexture8::LockRectToOverwrite(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked)
{
    IDirect3DSurface8* surface = Face(face, level);
    // Recorded as "LockRect", so in the log this failure looks the same as that of the plain lock.
    if (!surface)
        return Record("LockRect", {Name(), std::to_string(face), std::to_string(level)}, D3DERR_INVALIDCALL);
    return surface->LockRectToOverwrite(locked);
}

HRESULT IDirect3DCubeTexture8::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    IDirect3DSurface8* surface = Face(face, level);
    if (!surface)
        return Record("UnlockRect", {Name(), std::to_string(face), std::to_string(level)}, D3DERR_INVALIDCALL);
    return surface->UnlockRect();
}
