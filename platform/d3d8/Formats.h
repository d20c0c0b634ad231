#pragma once
#include "platform/d3d8/Types.h"

#include <string>

// What the backends need to know about a format's memory layout.
struct FormatInfo {
    UINT bytesPerPixel = 0; // bytes per 4 x 4 block for block-compressed formats
    bool blockCompressed = false;
    UINT depthBits = 0;
    UINT stencilBits = 0;
    bool known = false;
};

FormatInfo DescribeFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);

// Bytes of one row of pixels (of 4 x 4 blocks when block-compressed) of the given width.
UINT FormatRowBytes(D3DFORMAT format, UINT width);
// Rows of pixels (or of blocks) of the given height.
UINT FormatRows(D3DFORMAT format, UINT height);

// Bytes per vertex of a flexible vertex format: position, normal, point size,
// diffuse, specular, then each texture-coordinate set by its size code.
UINT FvfVertexSize(DWORD fvf);

// Names for the call log and messages ("D3DFMT_A8R8G8B8"); the number when unnamed.
std::string FormatName(D3DFORMAT format);
