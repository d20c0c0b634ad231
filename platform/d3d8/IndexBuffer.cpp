#include "platform/d3d8/IndexBuffer.h"

#include "platform/d3d8/CallFormat.h"

IDirect3DIndexBuffer8::IDirect3DIndexBuffer8(ResourceOwner& owner, ResourceDesc desc, UINT length)
    : IDirect3DResource8(owner, std::move(desc), nullptr), store_(length, Desc().usage)
{
}

HRESULT IDirect3DIndexBuffer8::GetDesc(D3DINDEXBUFFER_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {Desc().format, D3DRTYPE_INDEXBUFFER, Desc().usage, Desc().pool, store_.Length()};
    return D3D_OK;
}

HRESULT IDirect3DIndexBuffer8::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    HRESULT hr = store_.Lock(offset, size, flags, data);
    return Record("Lock", {Name(), Dec(offset), Dec(size), Hex(flags)}, hr);
}

HRESULT IDirect3DIndexBuffer8::Unlock()
{
    std::optional<D3DBOX> dirty;
    HRESULT hr = store_.Unlock(dirty);
    if (dirty)
        Owner().ResourceUnlocked(*this, 0, *dirty);
    return Record("Unlock", {Name()}, hr);
}
