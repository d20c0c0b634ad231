// Breaking a selected block of 10,000 triangles of the 65,535-triangle grid
// and welding it back with radius 0.0001 (the work of "Break selected
// vertices" followed by "Weld selected vertices"), against rebuilding the
// grid's vertex arrays once in their own order, the step that the break and
// the weld each end with, in one run. Both sides gather every vertex into
// arrays made anew in memory just freed, so that the ratio holds on machines
// whose memory is faster or slower beside their cores; a plain copy such as
// an undo snapshot follows the memory alone.
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/VertexRemap.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "testing/BenchmarkRatio.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"

#include <memory>

namespace {

constexpr int kColumns = 256, kRows = 128, kBlockTriangles = 10000;

// A grid of kColumns x kRows quads less one triangle, one projection.
FixtureMeshObject GridObject()
{
    FixtureMeshObject object;
    object.name = "grid";
    object.flags = kMeshRigid | kMeshTextured;
    object.textureName = "grid";
    Matrix4Identity(object.matrix);
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x) {
            object.positions.push_back({static_cast<float>(x), static_cast<float>(y), 0});
            object.texCoords.push_back({static_cast<float>(x) / kColumns, static_cast<float>(y) / kRows});
            object.normals.push_back({0, 0, 1});
            object.tangentFrames.push_back({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        }
    const int stride = kColumns + 1;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const auto a = static_cast<std::uint16_t>(y * stride + x);
            const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + stride);
            const auto d = static_cast<std::uint16_t>(c + 1);
            object.faces.push_back({{a, b, c}});
            object.faces.push_back({{b, d, c}});
        }
    object.faces.pop_back();
    object.faceValues.assign(object.faces.size(), 0);
    return object;
}

struct Fixture {
    Fixture()
    {
        FixtureMesh file;
        file.objects.push_back(GridObject());
        const std::string path = (dir.Path() / "grid.msh").string();
        WriteMeshFixture(path, file);
        mesh.reset(MeshCache::LoadNew(path.c_str(), kMeshLoadEditorData, 2));
        MeshObjectLevel& lod = mesh->Object(0, 0);
        AllocateSceneObjectTable(1);
        SceneObject& record = SceneObjectTable.records[SceneObjectTable.count++];
        record.name = "grid";
        record.flags = kObjectWithMaterialFlags;
        record.vertexCount = lod.vertexCount;
        record.faceCount = lod.faceCount;
        record.uvs = &lod.texCoords.data()->u;
        record.positions = &lod.positions.data()->x;
        record.triangles = lod.faces.data()->index;
        record.faces = new FaceRecord[record.faceCount]();
        record.vertexMarks = new std::uint8_t[record.vertexCount]();
        record.influenceCounts = new std::uint32_t[record.vertexCount]();
        record.projections = new ProjectionRecord[1];
        record.projections[0].flags = kProjectionMapped;
        record.projections[0].triangleCount = static_cast<std::uint16_t>(record.faceCount);
        record.projectionCount = 1;
        for (int t = 0; t < kBlockTriangles; ++t)
            for (std::uint8_t& mark : record.faces[t].cornerMarks)
                mark = 1;
        g_editorCore.mesh = mesh.get();
        g_editorCore.currentLevelOfDetail = 0;
        g_objectWindow.currentRow = 0;
        // The first pass leaves the block's outer neighbours on vertices of their own for good.
        BreakAndWeld();
        for (int v = 0; v < record.vertexCount; ++v)
            sameOrder.source.push_back(static_cast<std::uint32_t>(v));
        sameOrder.cornerTarget.assign(record.triangles, record.triangles + 3 * record.faceCount);
    }
    ~Fixture()
    {
        SceneObject& record = SceneObjectTable.records[0];
        delete[] record.faces;
        delete[] record.vertexMarks;
        delete[] record.influenceCounts;
        delete[] record.projections;
        FreeSceneObjectTable();
        g_editorCore.mesh = nullptr;
    }
    static void BreakAndWeld()
    {
        g_textureWindow.BreakSelectedVertices(false, false);
        g_textureWindow.WeldSelectedVertices(0.0001f);
    }
    void RebuildInSameOrder() { ApplyVertexRemap(SceneObjectTable.records[0], mesh->Object(0, 0), sameOrder); }

    TempDir dir;
    std::unique_ptr<Mesh> mesh;
    VertexRemap sameOrder;
};

Fixture* g_fixture = nullptr;

void BM_BreakAndWeld(benchmark::State& state)
{
    for (auto _ : state)
        Fixture::BreakAndWeld();
}
BENCHMARK(BM_BreakAndWeld)->Unit(benchmark::kMillisecond);

void BM_RebuildInSameOrder(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->RebuildInSameOrder();
}
BENCHMARK(BM_RebuildInSameOrder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedPagesInHeap();
    Fixture fixture;
    g_fixture = &fixture;
    return RunBenchmarksWithRatio(argc, argv, "uv_break_weld_vs_rebuild", "BM_BreakAndWeld", "BM_RebuildInSameOrder",
                                  "<= 20");
}
