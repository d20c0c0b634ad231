#pragma once
#include "platform/d3d8/BufferStore.h"
#include "platform/d3d8/Resource.h"

// What vertex and index buffers share: their bytes and the lock calls.
class BufferResource : public IDirect3DResource8 {
public:
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();

    // Not part of Direct3D.
    BufferStore& Store() { return store_; }
    const BufferStore& Store() const { return store_; }

protected:
    BufferResource(ResourceOwner& owner, ResourceDesc desc, UINT length)
        : IDirect3DResource8(owner, std::move(desc), ResourceLife::FreeStanding), store_(length, Desc().usage)
    {
    }

private:
    BufferStore store_;
};
