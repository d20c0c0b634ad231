/*
 * Allocates a zero-filled byte buffer and hands it to the caller.
 */
#include "platform/d3d8/d3dx/D3DXBuffer.h"

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = new ID3DXBuffer(size);
    return D3D_OK;
}
