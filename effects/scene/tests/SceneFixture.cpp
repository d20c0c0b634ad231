/*
 * Builds simple geometry for scene tests and turns recorded device calls into data they can
 * compare. The fixture's constructor registers an observer, so an indexed draw made by the
 * renderer ends in Capture, which copies its triangles and states into draws. A test calls Open
 * first and then BeginFrame, which empties the log and draws so that later checks see that frame
 * alone.
 */
#include "effects/scene/tests/SceneFixture.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VolumeTexture.h"
#include "render/RenderDeviceState.h"

#include <string>

// Vertex 2i is (i, 0, z) and vertex 2i + 1 is (i, 1, z), so neighbouring quads share two vertices.
// Quad 1 gives the faces 2, 3, 4 and 4, 3, 5. Indices are 16 bits wide, which limits a strip to
// 32,767 quads.
TestPart QuadStrip(int quads, float z)
{
    TestPart part;
    for (int i = 0; i <= quads; ++i)
        for (float y : {0.0f, 1.0f}) {
            part.positions.push_back({static_cast<float>(i), y, z});
            part.normals.push_back({0, 0, -1});
            part.texCoords.push_back({static_cast<float>(i), y});
            // The second set swaps the two values, (1, 3) where the first has (3, 1), so a mix-up
            // of the sets shows.
            part.secondTexCoords.push_back({y, static_cast<float>(i)});
        }
    for (int i = 0; i < quads; ++i) {
        const auto v = static_cast<std::uint16_t>(2 * i);
        part.faces.push_back({{v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2)}});
        part.faces.push_back({{static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 1),
                               static_cast<std::uint16_t>(v + 3)}});
    }
    return part;
}

namespace {

// The triangles of the draw the log ended with.
CapturedDraw Capture(RecordingDevice& device, const CallRecord& call)
{
    CapturedDraw draw;
    device.GetVertexShader(&draw.fvf);
    UINT baseVertex = 0;
    IDirect3DIndexBuffer8* indices = device.Indices(&baseVertex);
    IDirect3DVertexBuffer8* vertices = device.StreamSource(0, &draw.stride);
    // Arguments 2, 3 and 4 of the logged draw are its vertex count, start index and primitive
    // count, so call must be the record of the indexed draw itself.
    draw.vertexCount = static_cast<UINT>(std::stoul(call.args[2]));
    const UINT startIndex = static_cast<UINT>(std::stoul(call.args[3]));
    const UINT primitives = static_cast<UINT>(std::stoul(call.args[4]));
    const auto& indexBytes = indices->Store().Bytes();
    const auto& vertexBytes = vertices->Store().Bytes();
    // Three indices for each primitive holds for triangle lists, not for strips or fans.
    for (UINT i = 0; i < 3 * primitives; ++i) {
        std::uint16_t index;
        std::memcpy(&index, indexBytes.data() + 2 * (startIndex + i), 2);
        // Indices are relative to the base vertex: index 5 with base 100 and stride 24 starts at
        // byte 2520.
        const std::size_t at = std::size_t{draw.stride} * (baseVertex + index);
        // The bytes are copied because a dynamic buffer may be refilled before the test looks at
        // the draw.
        draw.corners.emplace_back(vertexBytes.begin() + static_cast<std::ptrdiff_t>(at),
                                  vertexBytes.begin() + static_cast<std::ptrdiff_t>(at + draw.stride));
    }
    device.GetRenderState(D3DRS_ALPHABLENDENABLE, &draw.alphaBlend);
    device.GetRenderState(D3DRS_SRCBLEND, &draw.sourceBlend);
    device.GetRenderState(D3DRS_DESTBLEND, &draw.destBlend);
    device.GetRenderState(D3DRS_FILLMODE, &draw.fillMode);
    device.GetRenderState(D3DRS_TEXTUREFACTOR, &draw.textureFactor);
    for (DWORD stage = 0; stage < 4; ++stage) {
        device.GetTextureStageState(stage, D3DTSS_COLOROP, &draw.colourOp[stage]);
        device.GetTextureStageState(stage, D3DTSS_ALPHAOP, &draw.alphaOp[stage]);
    }
    for (DWORD stage = 0; stage < 2; ++stage) {
        device.GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &draw.texCoordIndex[stage]);
        draw.texture[stage] = device.BoundTexture(stage);
    }
    device.GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &draw.transformFlags0);
    draw.renderTarget = device.RenderTarget();
    return draw;
}

} // namespace

IDirect3DBaseTexture8* TextureObject(TextureHandle handle)
{
    const TextureRecord& t = *g_renderDevice.textures.at(handle);
    if (t.cubeTexture)
        return t.cubeTexture;
    if (t.volumeTexture)
        return t.volumeTexture;
    return t.texture;
}

SceneRendererTest::SceneRendererTest()
{
    backend.ObserveIndexedDraws([this](RecordingDevice& device) { draws.push_back(Capture(device, Log().Records().back())); });
}

SceneRendererTest::~SceneRendererTest()
{
    // Members are destroyed in reverse order, which would take drawList_ before the renderer. The
    // reset here lets the renderer go first.
    renderer.reset();
}

void SceneRendererTest::Open()
{
    renderer = std::make_unique<SceneRenderer>(&window);
    // A failed assertion returns from Open alone; the calling test runs on.
    ASSERT_TRUE(renderer->deviceReady) << Log().Text();
}

void SceneRendererTest::BeginFrame()
{
    if (Device().InScene())
        rdEndFrame();
    ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
    // Clearing comes after the frame has begun, so the calls that begin it don't count in a test's
    // checks.
    Log().Clear();
    draws.clear();
}
