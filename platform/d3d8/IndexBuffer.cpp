/*
 * Fills an index buffer's description from its resource description and the length of its store.
 */
#include "platform/d3d8/IndexBuffer.h"

HRESULT IDirect3DIndexBuffer8::GetDesc(D3DINDEXBUFFER_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {Desc().format, D3DRTYPE_INDEXBUFFER, Desc().usage, Desc().pool, Store().Length()};
    return D3D_OK;
}
