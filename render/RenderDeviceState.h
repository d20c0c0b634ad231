#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Vector3.h"
#include "render/PixelFormat.h"
#include "render/RenderDeviceRecords.h"
#include "render/TextureRecord.h"

#include <array>
#include <cstdint>
#include <memory>

class IDirect3D8;
class IDirect3DDevice8;

constexpr int kMaxTextures = 2048;
constexpr int kMaxDepthSurfaces = 32;
constexpr int kMaxVertexBuffers = 64;
constexpr int kMaxIndexBuffers = 32;
constexpr int kMaxFonts = 64;
constexpr int kMaxPresentRects = 32;
constexpr int kTextureStageCount = 8;
constexpr int kStageStateTypes = 32;
constexpr int kCachedRenderStates = 256;
constexpr int kTransformSlots = 14;

// Transform slots of the shadow table.
enum TransformSlot : int {
    kTransformWorld = 0,
    kTransformView = 1,
    kTransformProjection = 2,
    kTransformWorld1 = 3,
    kTransformTexture0 = 6,
};

// The immediate streams: current buffers, the index write pointer (the
// vertex write pointer is rdVertexWritePointer), the ends of the locked
// ranges and the batches.
struct StreamState {
    int vertexBuffer = -1;
    int indexBuffer = -1;
    std::uint8_t formatReady = 0; // the last rdSetVertexFormat succeeded
    std::uint32_t stride = 0;
    std::uint8_t* indexWrite = nullptr;
    std::uint8_t* vertexEnd = nullptr;
    std::uint8_t* indexEnd = nullptr;
    std::uint8_t batchOpen = 0;

    // The open batch.
    D3DPRIMITIVETYPE type = D3DPT_POINTLIST;
    std::uint32_t baseVertex = 0;
    std::uint32_t declaredVertices = 0;
    std::uint32_t declaredIndices = 0;
    std::uint8_t indexed = 0;
    std::uint8_t* batchVertexStart = nullptr;
    std::uint8_t* batchIndexStart = nullptr;

    // The last closed batch.
    D3DPRIMITIVETYPE lastType = D3DPT_POINTLIST;
    std::uint32_t lastStartVertex = 0;
    std::uint32_t lastStartIndex = 0;
    std::uint32_t lastPrimitives = 0;
    std::uint32_t lastVertices = 0;
    std::uint8_t lastIndexed = 0;

    // Automatic batching.
    D3DPRIMITIVETYPE autoType = D3DPT_POINTLIST;
    std::uint32_t autoVertices = 0;
    std::uint32_t autoIndices = 0;
    std::uint32_t remainingVertices = 0;
    std::uint32_t remainingIndices = 0;
};

// Derived from the view and projection transforms by rdUpdateViewFrustum.
struct ViewBasis {
    Vector3 eye{};
    Vector3 right{};
    Vector3 up{};
    Vector3 forward{};
    float nearDistance = 0;
    float farDistance = 0;
    float halfWidth = 0;
    float halfHeight = 0;
    Vector3 corner{};       // at -right, -up of the near-plane rectangle
    Vector3 widthVector{};  // along right, full width
    Vector3 heightVector{}; // along up, full height
};

using DeviceCallback = void (*)();

// Fourteen identity matrices: what a new device holds in every transform.
std::array<Matrix4, kTransformSlots> rdiIdentityTransforms();

// The one global state of the device layer. Every Direct3D resource the
// system creates (shaders apart) lives in one of the fixed tables, so that
// the default-pool ones can be released before a reset and recreated after it.
struct RenderDeviceState {
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;

    // Adapters.
    int adapterCount = 0;
    std::vector<AdapterRecord> adapters;
    int adapterIndex = 0;
    AdapterRecord adapter; // copy of the current adapter's record

    // Creation values of the last successful rdSetMode.
    D3DPRESENT_PARAMETERS presentParameters;
    HWND window = nullptr;
    std::uint8_t windowed = 0;
    D3DFORMAT displayFormat = D3DFMT_UNKNOWN;
    int depthBits = 0;
    int stencilBits = 0; // non-zero: the depth buffer has a stencil part
    DWORD vertexProcessing = 0;
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    int windowWidth = 0; // outer size
    int windowHeight = 0;

    // Options read by rdSetMode.
    DWORD swapEffect = D3DSWAPEFFECT_FLIP;
    std::uint8_t alphaBackBuffer = 0;
    DWORD multiSampleType = D3DMULTISAMPLE_NONE;

    DeviceCallback releaseCallback = nullptr; // before default-pool resources are released
    DeviceCallback restoreCallback = nullptr; // before they are recreated

    std::uint8_t firstCreation = 1;
    std::uint8_t active = 0;

    // The fixed resource tables. Texture records are managed by the texture table.
    std::array<std::unique_ptr<TextureRecord>, kMaxTextures> textures;
    std::array<std::unique_ptr<DepthSurfaceRecord>, kMaxDepthSurfaces> depthSurfaces;
    std::array<std::unique_ptr<VertexBufferRecord>, kMaxVertexBuffers> vertexBuffers;
    std::array<std::unique_ptr<IndexBufferRecord>, kMaxIndexBuffers> indexBuffers;
    std::array<FontSlot, kMaxFonts> fonts;

    // State caches: a set valid bit means the device holds the cached value.
    std::array<DWORD, kCachedRenderStates> renderStates{};
    std::array<DWORD, kCachedRenderStates / 32> renderStateValid{};
    std::array<DWORD, kTextureStageCount * kStageStateTypes> stageStates{};
    std::array<DWORD, kTextureStageCount * kStageStateTypes / 32> stageStateValid{};
    std::array<Matrix4, kTransformSlots> transforms = rdiIdentityTransforms();

    std::array<PixelFormat, kPixelFormatCount> pixelFormats;

    // Frame cycle.
    D3DCOLOR clearColor = 0xFFFFFFFF;
    DWORD clearTarget = 0;
    std::array<PresentRectPair, kMaxPresentRects> presentRects{};
    int presentRectCount = 0;
    FrameStatistics statistics;

    // Render targets and viewports.
    RenderTargetPair backBufferTarget;
    RenderTargetPair currentTarget;
    RenderTargetPair previousTarget;
    ViewportRect viewport;
    ViewportRect previousViewport;

    StreamState stream;
    ViewBasis view;
};

extern RenderDeviceState g_renderDevice;
