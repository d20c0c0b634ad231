// The editor's loading of a 65,535-triangle object with 2,000 shuffled
// per-face values (scene records, projections, triangle order, its material's
// record and texture images), against the mesh cache's load of the same file
// alone. The folder is laid out as an artist has it: the mesh beside its
// material, the material's texture and the default maps in the texture
// folder, so that the open reports nothing.
#include "editor/app/EditorCore.h"
#include "editor/materials/MaterialText.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "testing/BenchmarkRatio.h"
#include "testing/MaterialFixture.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr const char* kFileName = "Models\\open.msh";
constexpr const char* kTextureFolder = "Textures";
constexpr int kVertices = 4000;
constexpr int kTriangles = 65535;
constexpr int kFaceValues = 2000;

void WriteBenchMesh()
{
    FixtureMeshObject object = MakeRigidObject("Terrain", kVertices);
    object.textureName = "terrain";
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
    WriteMeshFixture("Models/open.msh", mesh);
}

// The mesh's material as the editor writes it for a new texture, its
// texture, and the default maps it names.
void WriteBenchMaterial()
{
    WriteFileBytes("Models/terrain.mtl", DefaultMaterialText("ground\\terrain"));
    std::filesystem::create_directories("Textures/ground");
    const int side = 64;
    WriteFileBytes("Textures/ground/terrain.tga",
                   MakeTgaFile({2, 0, side, side, 24, 0x20, "", std::string(3 * side * side, '\x60')}));
    WriteDefaultMapTextures(kTextureFolder);
}

// The runtime material of each path, read from its file once and then kept,
// for both sides alike: without a device the runtime would report each of its
// textures missing at every read.
Material* BenchMaterial(const char* path)
{
    static std::map<std::string, std::unique_ptr<Material>> materials;
    std::unique_ptr<Material>& material = materials[path];
    if (!material)
        material = std::make_unique<Material>(path, kMaterialCacheLoadMode);
    return material.get();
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

// The open writes the material's backup and flushes it: on a disk that
// flush costs what the disk takes, so the folder lives in memory.
void KeepTempFilesInMemory()
{
    std::error_code failed;
    if (std::filesystem::is_directory("/dev/shm", failed))
        setenv("TMPDIR", "/dev/shm", 1);
}

BENCHMARK(BM_EditorLoadMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeshCacheLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    KeepFreedPagesInHeap();
    KeepTempFilesInMemory();
    TempDir dir;
    TempRegistry registry;
    SetMaterialForTextureHook(BenchMaterial);
    g_editorCore.textureFolder = kTextureFolder;
    std::filesystem::create_directories("Models");
    WriteBenchMesh();
    WriteBenchMaterial();
    BenchMaterial("Models\\terrain.mtl");
    delete MeshCache::LoadNew(kFileName, 0x1, 0); // warms the page cache
    // The open's own work is about four times the load's instructions
    // (9.25 M against 2.2 M), 40 % of it the triangles' projection order.
    // Medians run 3.1 to 3.2 on one machine, where the load's copies of the
    // file cost the most, and 4.3 to 4.6 on another, where the copies are
    // cheap and time follows instructions; a doubling of the open gives 6 and
    // more.
    return RunBenchmarksWithRatio(argc, argv, "mesh_open", "BM_EditorLoadMesh/real_time",
                                  "BM_MeshCacheLoad/real_time", "<= 5");
}
