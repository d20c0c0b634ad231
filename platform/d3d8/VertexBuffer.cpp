/*
 * Fills a vertex buffer's description; the format is D3DFMT_VERTEXDATA whatever Desc() holds.
 */
#include "platform/d3d8/VertexBuffer.h"

HRESULT IDirect3DVertexBuffer8::GetDesc(D3DVERTEXBUFFER_DESC* desc) const
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Desc().usage, Desc().pool, Store().Length(), fvf_};
    return D3D_OK;
}
