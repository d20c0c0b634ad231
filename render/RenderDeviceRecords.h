#pragma once
#include "platform/d3d8/Types.h"
#include "platform/win32/Gdi.h"

#include <cstdint>
#include <vector>

class IDirect3DSurface8;
class IDirect3DVertexBuffer8;
class IDirect3DIndexBuffer8;
class ID3DXFont;

// One display adapter as the device layer found it.
struct AdapterRecord {
    std::uint8_t hasHal = 0; // GetDeviceCaps for the hardware device type succeeded
    D3DADAPTER_IDENTIFIER8 identifier;
    HMONITOR monitor = nullptr;
    std::vector<D3DDISPLAYMODE> modes;
    D3DDISPLAYMODE desktop;
    D3DCAPS8 caps;
};

// A vertex buffer of the table. A buffer made with an explicit stride has FVF
// and vertex count 0.
struct VertexBufferRecord {
    IDirect3DVertexBuffer8* buffer = nullptr;
    DWORD fvf = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t capacity = 0; // bytes
    std::uint32_t used = 0;     // bytes filled by streaming
    std::uint8_t dynamic = 0;
    std::uint32_t stride = 0;
    std::uint8_t* lockPointer = nullptr; // write position of an explicit lock
    std::uint8_t* lockEnd = nullptr;     // end of the explicitly locked bytes
};

// A 16-bit index buffer of the table.
struct IndexBufferRecord {
    IDirect3DIndexBuffer8* buffer = nullptr;
    std::uint32_t capacity = 0; // indices
    std::uint32_t size = 0;     // bytes
    std::uint32_t used = 0;     // indices
    std::uint8_t dynamic = 0;
    std::uint8_t* lockPointer = nullptr;
    std::uint8_t* lockEnd = nullptr;
};

struct DepthSurfaceRecord {
    IDirect3DSurface8* surface = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

// A text font and the GDI font it was made from (owned from creation on).
struct FontSlot {
    ID3DXFont* font = nullptr;
    HFONT gdiFont = nullptr;
};

struct ViewportRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A colour surface and its depth surface; the layer holds no references on them.
struct RenderTargetPair {
    IDirect3DSurface8* color = nullptr;
    IDirect3DSurface8* depth = nullptr;
};

struct PresentRectPair {
    RECT source;
    RECT dest;
};

// Nothing in the system reads these; they are kept for inspection.
struct FrameStatistics {
    std::uint32_t frameVertices = 0;
    std::uint32_t framePrimitives = 0;
    std::uint32_t maxFrameVertices = 0;
    std::uint32_t maxFramePrimitives = 0;
    std::uint32_t totalVertices = 0;
    std::uint32_t totalPrimitives = 0;
    std::uint32_t framesEnded = 0;
    std::uint32_t framesSinceUpdate = 0;
    DWORD updateTick = 0;
    float fps = 0;
    float maxFps = 0;
    float fpsSum = 0;
};
