/*
 * A vertex buffer adds to BufferResource a flexible vertex format code, kept as given and reported
 * by GetDesc.
 */
#pragma once
#include "platform/d3d8/BufferResource.h"

class IDirect3DVertexBuffer8 : public BufferResource {
public:
    IDirect3DVertexBuffer8(ResourceOwner& owner, ResourceDesc desc, UINT length, DWORD fvf)
        : BufferResource(owner, std::move(desc), length), fvf_(fvf)
    {
    }

    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;
    DWORD Fvf() const { return fvf_; } // not part of Direct3D

private:
    DWORD fvf_;
};
