#pragma once
#include "platform/d3d8/BufferStore.h"
#include "platform/d3d8/Resource.h"

class IDirect3DIndexBuffer8 : public IDirect3DResource8 {
public:
    IDirect3DIndexBuffer8(ResourceOwner& owner, ResourceDesc desc, UINT length);

    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) const;
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();

    // Not part of Direct3D.
    BufferStore& Store() { return store_; }
    const BufferStore& Store() const { return store_; }
    UINT IndexSize() const { return Desc().format == D3DFMT_INDEX32 ? 4 : 2; }

private:
    BufferStore store_;
};
