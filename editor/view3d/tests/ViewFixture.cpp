/*
 * Captures what the 3D view draws, so that tests can check primitives, corners and render states
 * without a screen. The constructor hooks an observer into the recording backend, and each
 * observed draw becomes one entry of `draws`, with its states read back from the device at that
 * moment. A test calls Open, which begins a frame and empties the log, then adds objects or
 * emitters and publishes them. Publishing attachments points a global table into the fixture's own
 * vector, so it comes after the last addition, and the destructor empties the tables again.
 */
#include "editor/view3d/tests/ViewFixture.h"

#include "editor/particles/EmitterWindow.h"
#include "platform/d3d8/VertexBuffer.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceStreams.h"

#include <ostream>

namespace {

// The call is a copy: the queries below add to the log.
DrawnPrimitive Capture(RecordingDevice& device, CallRecord call, UINT start, UINT count)
{
    DrawnPrimitive draw;
    draw.type = call.args[0];
    // "D3DPT_LINELIST" becomes "LINELIST"; a text without the prefix stays whole.
    if (draw.type.rfind("D3DPT_", 0) == 0)
        draw.type.erase(0, 6);
    device.GetVertexShader(&draw.fvf);
    UINT stride = 0;
    IDirect3DVertexBuffer8* buffer = device.StreamSource(0, &stride);
    // Corners are copied only when format, buffer and stride all match ColouredVertex; for another
    // layout the list stays empty.
    if (draw.fvf == (D3DFVF_XYZ | D3DFVF_DIFFUSE) && buffer && stride == sizeof(ColouredVertex)) {
        const auto& bytes = buffer->Store().Bytes();
        draw.vertices.resize(count);
        std::memcpy(draw.vertices.data(), bytes.data() + std::size_t{start} * stride, std::size_t{count} * stride);
    }
    device.GetRenderState(D3DRS_FILLMODE, &draw.fillMode);
    device.GetRenderState(D3DRS_ALPHABLENDENABLE, &draw.alphaBlend);
    device.GetRenderState(D3DRS_SRCBLEND, &draw.sourceBlend);
    device.GetRenderState(D3DRS_DESTBLEND, &draw.destBlend);
    device.GetRenderState(D3DRS_ZENABLE, &draw.zEnable);
    device.GetTextureStageState(0, D3DTSS_COLOROP, &draw.colourOp0);
    device.GetTextureStageState(0, D3DTSS_ALPHAOP, &draw.alphaOp0);
    return draw;
}

} // namespace

bool operator==(const ColouredVertex& a, const ColouredVertex& b)
{
    // Positions compare with a tolerance, colours exactly.
    return Vec3NearlyEqual(a.position, b.position) && a.colour == b.colour;
}

std::ostream& operator<<(std::ostream& out, const ColouredVertex& v)
{
    return out << "(" << v.position.x << ", " << v.position.y << ", " << v.position.z << " #" << std::hex
               << v.colour << std::dec << ")";
}

ViewTest::ViewTest()
{
    backend.ObserveDraws([this](RecordingDevice& device, UINT start, UINT count) {
        draws.push_back(Capture(device, Log().Records().back(), start, count));
    });
    view = std::make_unique<C3DViewWindow>();
}

ViewTest::~ViewTest()
{
    // The renderer goes before its view, and the tables are emptied because they may point into
    // containers that die with this fixture.
    view->renderer.reset();
    view.reset();
    SceneObjectTable = {};
    AttachmentTable = {};
    g_editorCore.mesh = nullptr;
    g_editorCore.meshReady = 0;
    g_editorCore.animationLoaded = 0;
    g_editorCore.workMode = kWorkModeMeshes;
    g_emitterWindow.selectedSystem = 0;
    g_emitterWindow.selectedEmitter = 0;
}

void ViewTest::Open()
{
    view->renderer = std::make_unique<SceneRenderer>(&window);
    ASSERT_TRUE(view->renderer->deviceReady) << Log().Text();
    BeginFrame();
}

void ViewTest::BeginFrame()
{
    // Ending a frame that is still open lets a test begin several frames in a row.
    if (Device().InScene())
        rdEndFrame();
    ASSERT_EQ(rdBeginFrame(-1), kFrameReady);
    rdDiscardDynamicBuffers();
    // Cleared last, so that the calls which begin the frame are not counted as the test's own.
    Log().Clear();
    draws.clear();
}

TestObject& ViewTest::AddObject(int triangles, int meshObjectIndex)
{
    TestObject& o = objects.emplace_back();
    for (int i = 0; i < triangles; ++i) {
        const auto x = static_cast<float>(i);
        o.positions.insert(o.positions.end(), {x, 0, 0, x, 1, 0, x + 1, 0, 0});
        // Corners are not shared between triangles: triangle 2 uses indices 6, 7 and 8.
        for (int k = 0; k < 3; ++k)
            o.triangles.push_back(static_cast<std::uint16_t>(3 * i + k));
    }
    o.faces.resize(static_cast<std::size_t>(triangles));
    ProjectionRecord& p = o.projections.emplace_back();
    p.triangleCount = static_cast<std::uint16_t>(triangles);
    p.colour = 0x123456;
    o.influences.assign(static_cast<std::size_t>(3 * triangles), 0);
    (void)meshObjectIndex;
    SceneObject& r = records.emplace_back();
    r.meshObjectIndex = meshObjectIndex;
    r.flags = kObjectWithMaterialFlags;
    return o;
}

void ViewTest::PublishObjects()
{
    PublishTestObjects(objects, records);
}

EmitterRecord& ViewTest::AddEmitter(const Vector3& position, const Vector3& direction)
{
    // A deque keeps its elements in place when it grows, so the pointer in the row and the
    // returned reference outlive later additions.
    EmitterRecord& e = emitters.emplace_back();
    e.params.forward = {0, 1, 0};
    e.params.right = {1, 0, 0};
    e.params.up = {0, 0, 1};
    ParticleAttachment& row = attachments.emplace_back();
    row.emitters[0] = &e;
    row.emitterCount = 1;
    std::memcpy(row.position, &position, sizeof row.position);
    std::memcpy(row.direction, &direction, sizeof row.direction);
    return e;
}

void ViewTest::PublishAttachments()
{
    // The table borrows the vector's storage. A later AddEmitter may move it, so publish again
    // after adding.
    AttachmentTable.records = attachments.data();
    AttachmentTable.count = static_cast<std::int32_t>(attachments.size());
}

std::vector<ColouredVertex> ViewTest::AllVertices() const
{
    std::vector<ColouredVertex> all;
    for (const DrawnPrimitive& d : draws)
        all.insert(all.end(), d.vertices.begin(), d.vertices.end());
    return all;
}
