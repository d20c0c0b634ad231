// The editor's loading of a 65,535-triangle object with 2,000 shuffled
// per-face values (scene records, projections, triangle order), against the
// mesh cache's load of the same file alone.
#include "editor/app/EditorCore.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "testing/BenchmarkRatio.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <algorithm>
#include <random>

namespace {

constexpr const char* kFileName = "open.msh";
constexpr int kVertices = 4000;
constexpr int kTriangles = 65535;
constexpr int kFaceValues = 2000;

void WriteBenchMesh()
{
    FixtureMeshObject object = MakeRigidObject("Terrain", kVertices);
    object.faces.clear();
    object.faceValues.clear();
    for (int f = 0; f < kTriangles; ++f) {
        const auto a = static_cast<std::uint16_t>(f % (kVertices - 2));
        object.faces.push_back({{a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 2)}});
        object.faceValues.push_back(static_cast<std::uint16_t>(f % kFaceValues * 3));
    }
    std::mt19937 generator(2000);
    std::shuffle(object.faceValues.begin(), object.faceValues.end(), generator);
    FixtureMesh mesh;
    mesh.objects.push_back(object);
    WriteMeshFixture(kFileName, mesh);
}

Material* BenchMaterial(const char*)
{
    static Material material;
    material.name = "materials\\ground\\terrain.mtl";
    return &material;
}

void BM_EditorLoadMesh(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_editorCore.LoadMesh(kFileName));
}

void BM_MeshCacheLoad(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeshCache::FindOrLoad(kFileName, 0x3, 2));
        MeshCache::ReleaseAll();
    }
}

BENCHMARK(BM_EditorLoadMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeshCacheLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    KeepFreedPagesInHeap();
    TempDir dir;
    TempRegistry registry;
    SetMaterialForTextureHook(BenchMaterial);
    WriteBenchMesh();
    delete MeshCache::LoadNew(kFileName, 0x1, 0); // warms the page cache
    return RunBenchmarksWithRatio(argc, argv, "mesh_open", "BM_EditorLoadMesh/real_time",
                                  "BM_MeshCacheLoad/real_time", "<= 4");
}
