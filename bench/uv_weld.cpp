// Breaking a selected block of 10,000 triangles of the 65,535-triangle grid
// and welding it back with radius 0.0001 (the work of "Break selected
// vertices" followed by "Weld selected vertices"), against the same steps
// done plainly, in one run: each vertex's uses counted over every corner,
// the block's corners grouped by their vertex's UV, position and normal in
// one open-addressing table, and the two rebuilds of the grid's vertex
// arrays in their own order that the break and the weld end with. Both
// sides search tables and gather every vertex into arrays made anew in
// memory just freed, so that the ratio holds on machines whose cores or
// memory are the faster; a rebuild alone follows the memory.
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

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 256, kRows = 128, kBlockTriangles = 10000;
constexpr float kRadius = 0.0001f;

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
        g_textureWindow.WeldSelectedVertices(kRadius);
    }
    void RebuildInSameOrder() { ApplyVertexRemap(SceneObjectTable.records[0], mesh->Object(0, 0), sameOrder); }

    // Each vertex's uses counted over every corner; the block's vertices put
    // in a table by UV cell of the weld radius, and each corner's vertex
    // compared with those of the nine cells around its own; the two rebuilds.
    void PlainBreakAndWeld()
    {
        const SceneObject& record = SceneObjectTable.records[0];
        const MeshObjectLevel& lod = mesh->Object(0, 0);
        uses.assign(static_cast<std::size_t>(record.vertexCount), 0);
        for (int c = 0; c < 3 * record.faceCount; ++c)
            ++uses[record.triangles[c]];
        table.assign(kTableSize, {0, 0, kFree});
        for (int c = 0; c < 3 * kBlockTriangles; ++c) {
            const std::uint32_t v = record.triangles[c];
            const std::int64_t x = CellOf(lod.texCoords[v].u), y = CellOf(lod.texCoords[v].v);
            Entry& entry = table[Slot(x, y)];
            if (entry.vertex == kFree)
                entry = {x, y, v};
        }
        std::uint32_t same = 0;
        for (int c = 0; c < 3 * kBlockTriangles; ++c) {
            const std::uint32_t v = record.triangles[c];
            const std::int64_t x = CellOf(lod.texCoords[v].u), y = CellOf(lod.texCoords[v].v);
            for (std::int64_t cx = x - 1; cx <= x + 1; ++cx)
                for (std::int64_t cy = y - 1; cy <= y + 1; ++cy) {
                    const Entry& entry = table[Slot(cx, cy)];
                    same += entry.vertex != kFree && entry.vertex != v && SameCorner(lod, entry.vertex, v);
                }
        }
        benchmark::DoNotOptimize(same);
        RebuildInSameOrder();
        RebuildInSameOrder();
    }

    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    static constexpr int kTableBits = 17; // room for twice the block's vertices
    static constexpr std::size_t kTableSize = std::size_t{1} << kTableBits;
    struct Entry {
        std::int64_t x, y;
        std::uint32_t vertex;
    };

    static std::int64_t CellOf(float value) { return static_cast<std::int64_t>(std::floor(value / kRadius)); }
    // The slot of cell (x, y), or the free slot where it would go.
    std::size_t Slot(std::int64_t x, std::int64_t y) const
    {
        const std::uint64_t hash = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                                   static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
        std::size_t at = static_cast<std::size_t>(hash >> (64 - kTableBits));
        while (table[at].vertex != kFree && (table[at].x != x || table[at].y != y))
            at = (at + 1) & (kTableSize - 1);
        return at;
    }
    // Closer than the radius in UV, at the same position with the same normal.
    static bool SameCorner(const MeshObjectLevel& lod, std::uint32_t a, std::uint32_t b)
    {
        const float du = lod.texCoords[a].u - lod.texCoords[b].u, dv = lod.texCoords[a].v - lod.texCoords[b].v;
        const Vector3& pa = lod.positions[a];
        const Vector3& pb = lod.positions[b];
        const Vector3& na = lod.normals[a];
        const Vector3& nb = lod.normals[b];
        return std::sqrt(du * du + dv * dv) < kRadius && pa.x == pb.x && pa.y == pb.y && pa.z == pb.z &&
               na.x == nb.x && na.y == nb.y && na.z == nb.z;
    }

    TempDir dir;
    std::unique_ptr<Mesh> mesh;
    VertexRemap sameOrder;
    std::vector<std::uint32_t> uses;
    std::vector<Entry> table;
};

Fixture* g_fixture = nullptr;

void BM_BreakAndWeld(benchmark::State& state)
{
    for (auto _ : state)
        Fixture::BreakAndWeld();
}
BENCHMARK(BM_BreakAndWeld)->Unit(benchmark::kMillisecond);

void BM_PlainBreakAndWeld(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->PlainBreakAndWeld();
}
BENCHMARK(BM_PlainBreakAndWeld)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedPagesInHeap();
    Fixture fixture;
    g_fixture = &fixture;
    return RunBenchmarksWithRatio(argc, argv, "uv_break_weld_vs_plain", "BM_BreakAndWeld", "BM_PlainBreakAndWeld",
                                  "<= 2.4");
}
