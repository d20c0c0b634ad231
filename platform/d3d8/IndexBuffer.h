/*
 * An index buffer adds only the size of an index to what BufferResource does.
 */
#pragma once
#include "platform/d3d8/BufferResource.h"

class IDirect3DIndexBuffer8 : public BufferResource {
public:
    IDirect3DIndexBuffer8(ResourceOwner& owner, ResourceDesc desc, UINT length)
        : BufferResource(owner, std::move(desc), length)
    {
    }

    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) const;
    // Every format other than D3DFMT_INDEX32 counts as 2 bytes here.
    UINT IndexSize() const { return Desc().format == D3DFMT_INDEX32 ? 4 : 2; } // not part of Direct3D
};
