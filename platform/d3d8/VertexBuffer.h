#pragma once
#include "platform/d3d8/BufferStore.h"
#include "platform/d3d8/Resource.h"

class IDirect3DVertexBuffer8 : public IDirect3DResource8 {
public:
    IDirect3DVertexBuffer8(ResourceOwner& owner, ResourceDesc desc, UINT length, DWORD fvf);

    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();

    // Not part of Direct3D.
    BufferStore& Store() { return store_; }
    const BufferStore& Store() const { return store_; }
    DWORD Fvf() const { return fvf_; }

private:
    BufferStore store_;
    DWORD fvf_;
};
