// The 3D view's wireframe and colour overlays of one 65,535-triangle object
// on the OpenGL backend, each frame begun, drawn and presented. The baseline
// draws the same coloured triangles, prepared once, as plain triangle lists.
#include "GLSceneRenderer.h"
#include "LastingScene.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kTriangles = 65535;
constexpr int kColumns = 256; // quads per row of the grid
constexpr int kRows = 129;
// A multiple of 3, so no triangle is split between two lists: a full one holds 2,730 triangles.
constexpr std::size_t kVerticesPerList = 8190;

// The object record holds bare pointers into the vectors here and the scene table points at the
// record, so the vectors must not grow and the scene must not move or go away while the view draws
// from them.
struct Scene {
    TempDir dir;
    TempRegistry registry;
    HWND__ window = MakeHeadlessWindow(640, 640, 0, 0);
    std::unique_ptr<C3DViewWindow> view;
    std::vector<float> positions;
    std::vector<std::uint16_t> triangles;
    std::vector<FaceRecord> faces;
    ProjectionRecord projection;
    SceneObject object;
    Matrix4 world;
    std::vector<ColouredVertex> prepared; // both overlays' corners

    bool Open()
    {
        view = std::make_unique<C3DViewWindow>();
        view->renderer = OpenGLSceneRenderer(&window);
        if (!view->renderer)
            return false;
        // The grid spans -30 to 30 in x and y at z = 0. Its 257 x 130 = 33,410 vertices stay
        // within the reach of 16-bit indices.
        for (int y = 0; y <= kRows; ++y)
            for (int x = 0; x <= kColumns; ++x)
                positions.insert(positions.end(), {-30.0f + 60.0f * x / kColumns, 30.0f - 60.0f * y / kRows, 0});
        // Whole rows are added until there are enough triangles: 128 rows of 512 give 65,536,
        // which ends the loop before the last row of quads.
        for (int y = 0; y < kRows && static_cast<int>(triangles.size()) < 3 * kTriangles; ++y)
            for (int x = 0; x < kColumns; ++x) {
                // A row holds one vertex more than it has quads, so the vertex below is 257
                // further on. For x = 2, y = 1, v is 259 and below is 516, giving triangles 259,
                // 260, 516 and 260, 517, 516.
                const auto v = static_cast<std::uint16_t>(y * (kColumns + 1) + x);
                const auto below = static_cast<std::uint16_t>(v + kColumns + 1);
                triangles.insert(triangles.end(), {v, static_cast<std::uint16_t>(v + 1), below});
                triangles.insert(triangles.end(), {static_cast<std::uint16_t>(v + 1),
                                                   static_cast<std::uint16_t>(below + 1), below});
            }
        // Drops the one triangle that the whole rows produced beyond 65,535.
        triangles.resize(3 * kTriangles);
        faces.resize(kTriangles);
        projection.flags = kProjectionSelected;
        projection.triangleCount = kTriangles;
        projection.colour = 0x336699;
        object.positions = positions.data();
        object.vertexCount = static_cast<std::int32_t>(positions.size() / 3);
        object.triangles = triangles.data();
        object.faces = faces.data();
        object.faceCount = kTriangles;
        object.projections = &projection;
        object.projectionCount = 1;
        object.flags = kObjectWithMaterialFlags;
        SceneObjectTable.records = &object;
        SceneObjectTable.count = 1;
        view->wireframeOn = 1;
        view->colourMode = kColourModeFaceId;
        Matrix4Identity(world);
        // The first half of the list is red for the wireframe and the second has the projection's
        // colour for the solid pass. The baseline relies on this order when it picks a fill mode
        // for each half. Corners are written out per triangle, since a plain list has no indices.
        for (std::uint32_t colour : {0xFF0000u, 0xFF336699u})
            for (std::uint16_t index : triangles) {
                const float* p = &positions[3 * std::size_t{index}];
                prepared.push_back({{p[0], p[1], p[2]}, colour});
            }
        return true;
    }
};

void BM_ViewOverlays(benchmark::State& state)
{
    Scene& s = LastingScene(&Scene::Open);
    for (auto _ : state) {
        // Both overlays go into one frame, so an iteration pays for a single begin and present, as
        // in the baseline.
        rdBeginFrame(-1);
        s.view->DrawObjectOverlay(&s.world, kOverlayWireframe, 0);
        s.view->DrawObjectOverlay(&s.world, kOverlayColour, 0);
        rdEndFrame();
    }
    // Two passes over the object make 131,070 triangles a frame, the same count the baseline
    // reports.
    state.SetItemsProcessed(state.iterations() * 2 * kTriangles);
}
BENCHMARK(BM_ViewOverlays)->Unit(benchmark::kMillisecond);

void BM_PreparedTriangleLists(benchmark::State& state)
{
    Scene& s = LastingScene(&Scene::Open);
    // One overlay's share of the corners, 3 x 65,535 = 196,605.
    const std::size_t half = s.prepared.size() / 2;
    for (auto _ : state) {
        rdBeginFrame(-1);
        // Has to agree with the layout of ColouredVertex, a position followed by a colour, because
        // the vertices are handed over as raw bytes.
        rdSetVertexFormat(D3DFVF_XYZ | D3DFVF_DIFFUSE, -1);
        for (std::size_t part = 0; part < 2; ++part) {
            // Set anew for each half, as the solid mode of the previous frame's second half would
            // otherwise still apply to the wireframe.
            rdSetFillMode(part == 0 ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
            for (std::size_t first = part * half; first < (part + 1) * half; first += kVerticesPerList) {
                // Stops the last list at the end of its half, so that it takes no corners of the
                // other overlay. Each half needs 25 lists: 24 full ones cover 196,560 corners and
                // the last takes the remaining 45.
                const std::size_t count = std::min(kVerticesPerList, (part + 1) * half - first);
                rdBeginPrimitive(D3DPT_TRIANGLELIST, static_cast<std::uint32_t>(count));
                rdEmitBytes(s.prepared.data() + first, static_cast<std::uint32_t>(count * sizeof(ColouredVertex)));
                rdEndPrimitive(false);
            }
        }
        rdEndFrame();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kTriangles);
}
BENCHMARK(BM_PreparedTriangleLists)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatio(argc, argv, "view_overlay_vs_triangle_list", "BM_ViewOverlays",
                                  "BM_PreparedTriangleLists", "<= 2.0");
}
