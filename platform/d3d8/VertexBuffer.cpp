#include "platform/d3d8/VertexBuffer.h"

#include "platform/d3d8/CallFormat.h"

IDirect3DVertexBuffer8::IDirect3DVertexBuffer8(ResourceOwner& owner, ResourceDesc desc, UINT length, DWORD fvf)
    : IDirect3DResource8(owner, std::move(desc), nullptr), store_(length, Desc().usage), fvf_(fvf)
{
}

HRESULT IDirect3DVertexBuffer8::GetDesc(D3DVERTEXBUFFER_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Desc().usage, Desc().pool, store_.Length(), fvf_};
    return D3D_OK;
}

HRESULT IDirect3DVertexBuffer8::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    HRESULT hr = store_.Lock(offset, size, flags, data);
    return Record("Lock", {Name(), Dec(offset), Dec(size), Hex(flags)}, hr);
}

HRESULT IDirect3DVertexBuffer8::Unlock()
{
    std::optional<D3DBOX> dirty;
    HRESULT hr = store_.Unlock(dirty);
    if (dirty)
        Owner().ResourceUnlocked(*this, 0, *dirty);
    return Record("Unlock", {Name()}, hr);
}
