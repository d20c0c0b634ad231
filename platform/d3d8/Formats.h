#pragma once
#include "platform/d3d8/Types.h"

#include <cstddef>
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

// Colour conversion for the plain colour formats (8888, 888, 565, 555, 1555,
// 4444): a pixel's bytes from 0xAARRGGBB and back; false for other formats.
// Formats without alpha read as opaque.
bool PackColour(D3DFORMAT format, D3DCOLOR argb, std::byte* pixel);
bool UnpackColour(D3DFORMAT format, const std::byte* pixel, D3DCOLOR& argb);
// A depth-stencil pixel of depth z (0 to 1) and stencil s; false for non-depth formats.
bool PackDepthStencil(D3DFORMAT format, float z, DWORD stencil, std::byte* pixel);
