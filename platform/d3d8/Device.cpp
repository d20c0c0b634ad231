/*
 * Converts a primitive count to the vertices a draw reads, with 0 for an unknown type. Strips and
 * fans share vertices, so 4 triangles take 6 instead of 12.
 */
#include "platform/d3d8/Device.h"

UINT PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        // Without the zero test an empty strip would count one vertex.
        return primitives ? primitives + 1 : 0;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives ? primitives + 2 : 0;
    }
    return 0;
}
