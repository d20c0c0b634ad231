/*
 * Presents a PixelStore of one slice as a surface. Locks and unlocks go through the store and are
 * recorded whether they succeed or not; after an unlock the owner also hears which box may have
 * changed.
 */
#include "platform/d3d8/Surface.h"

#include "platform/d3d8/CallFormat.h"

IDirect3DSurface8::IDirect3DSurface8(ResourceOwner& owner, ResourceDesc desc, ResourceLife life, IDirect3DResource8* container, UINT width,
                                     UINT height, PixelStore::Rules rules, UINT sub)
    : IDirect3DResource8(owner, std::move(desc), life, container), pixels_(Desc().format, width, height, 1, rules),
      sub_(sub)
{
}

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = Desc().format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = Desc().usage;
    desc->Pool = Desc().pool;
    // Counts row padding too. Bytes() zeroes an image that nothing has defined yet, so even this
    // query can write to it.
    desc->Size = static_cast<UINT>(pixels_.Bytes().size());
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = pixels_.Width();
    desc->Height = pixels_.Height();
    return D3D_OK;
}

HRESULT IDirect3DSurface8::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    // Without a place for the result the store stays unlocked, but the refused call is still
    // recorded.
    if (locked) {
        D3DBOX box = rect ? BoxFromRect(*rect) : D3DBOX{};
        PixelStore::Mapping mapping;
        hr = pixels_.Lock(rect ? &box : nullptr, flags, mapping);
        // The store resets the mapping before its checks, so a refused lock gives the caller a
        // null pointer and a pitch of 0.
        locked->pBits = mapping.bits;
        locked->Pitch = mapping.rowPitch;
    }
    return Record("LockRect", {Name(), RectArg(rect), Hex(flags)}, hr);
}

HRESULT IDirect3DSurface8::LockRectToOverwrite(D3DLOCKED_RECT* locked)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    if (locked) {
        PixelStore::Mapping mapping;
        hr = pixels_.LockToOverwrite(mapping);
        locked->pBits = mapping.bits;
        locked->Pitch = mapping.rowPitch;
    }
    return Record("LockRect", {Name(), RectArg(nullptr), Hex(0)}, hr);
}

HRESULT IDirect3DSurface8::UnlockRect()
{
    std::optional<D3DBOX> dirty;
    HRESULT hr = pixels_.Unlock(dirty);
    // Empty after a failed unlock or a read-only lock. The store is already unlocked when the
    // owner is told.
    if (dirty)
        Owner().ResourceUnlocked(*this, sub_, *dirty);
    return Record("UnlockRect", {Name()}, hr);
}
