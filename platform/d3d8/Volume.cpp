/*
 * Presents a PixelStore of several slices as a volume. LockBox and UnlockBox leave the rules to
 * the store and record each result, good or bad; an unlock that may have changed bytes is reported
 * to the owner first.
 */
#include "platform/d3d8/Volume.h"

#include "platform/d3d8/CallFormat.h"

IDirect3DVolume8::IDirect3DVolume8(ResourceOwner& owner, ResourceDesc desc, ResourceLife life, IDirect3DResource8* container, UINT width,
                                   UINT height, UINT depth, PixelStore::Rules rules, UINT sub)
    : IDirect3DResource8(owner, std::move(desc), life, container), pixels_(Desc().format, width, height, depth, rules),
      sub_(sub)
{
}

HRESULT IDirect3DVolume8::GetDesc(D3DVOLUME_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = Desc().format;
    desc->Type = D3DRTYPE_VOLUME;
    desc->Usage = Desc().usage;
    desc->Pool = Desc().pool;
    // Covers all slices with their row padding; the call zeroes an image not yet defined.
    desc->Size = static_cast<UINT>(pixels_.Bytes().size());
    desc->Width = pixels_.Width();
    desc->Height = pixels_.Height();
    desc->Depth = pixels_.Depth();
    return D3D_OK;
}

HRESULT IDirect3DVolume8::LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    HRESULT hr = D3DERR_INVALIDCALL;
    // A null `locked` never reaches the store, so no lock is left open without a pointer to it.
    if (locked) {
        PixelStore::Mapping mapping;
        hr = pixels_.Lock(box, flags, mapping);
        // Null, with both pitches 0, when the store refuses the lock.
        locked->pBits = mapping.bits;
        locked->RowPitch = mapping.rowPitch;
        locked->SlicePitch = mapping.slicePitch;
    }
    return Record("LockBox", {Name(), BoxArg(box), Hex(flags)}, hr);
}

HRESULT IDirect3DVolume8::UnlockBox()
{
    std::optional<D3DBOX> dirty;
    HRESULT hr = pixels_.Unlock(dirty);
    if (dirty)
        Owner().ResourceUnlocked(*this, sub_, *dirty);
    return Record("UnlockBox", {Name()}, hr);
}
