// The editor's loading of a 65,535-triangle object with 2,000 shuffled
// per-face values (scene records, projections, triangle order, its material's
// record and texture images), against a plain open: the mesh cache's load of
// the same file and its triangles put in projection order by a counting sort,
// gathered, and given face records. Both sides load the file, so the ratio
// follows the open's own work, not the reader's. The folder is laid out as an
// artist has it: the mesh beside its material, the material's texture and the
// default maps in the texture folder, so that the open reports nothing.
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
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
#include <utility>
#include <vector>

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

// The triangles of the object in projection order: each value's triangles
// together, values in the order they first appear, each value's in file
// order; gathered from a copy back into the mesh's array, with a face record
// each.
void PutInProjectionOrder(MeshObjectLevel& lod)
{
    const std::size_t faceCount = lod.faces.size();
    const auto largest = *std::max_element(lod.faceValues.begin(), lod.faceValues.end());
    std::vector<std::uint32_t> rank(std::size_t{largest} + 1, 0xFFFFFFFFu);
    std::vector<std::uint32_t> start;
    for (std::uint16_t value : lod.faceValues) {
        if (rank[value] == 0xFFFFFFFFu) {
            rank[value] = static_cast<std::uint32_t>(start.size());
            start.push_back(0);
        }
        ++start[rank[value]];
    }
    for (std::uint32_t total = 0; std::uint32_t& count : start)
        total += std::exchange(count, total);
    std::vector<std::uint32_t> order(faceCount);
    for (std::size_t f = 0; f < faceCount; ++f)
        order[start[rank[lod.faceValues[f]]]++] = static_cast<std::uint32_t>(f);
    const std::vector<MeshTriangle> unsorted(lod.faces.begin(), lod.faces.end());
    const std::unique_ptr<FaceRecord[]> records(new FaceRecord[faceCount]);
    for (std::size_t f = 0; f < faceCount; ++f) {
        const std::uint32_t from = order[f];
        lod.faces[f] = unsorted[from];
        const std::uint16_t value = lod.faceValues[from];
        records[f] = FaceRecord{value, static_cast<std::uint16_t>(rank[value]), from, {}};
    }
    benchmark::DoNotOptimize(records.get());
}

void BM_PlainOpen(benchmark::State& state)
{
    for (auto _ : state) {
        Mesh* mesh = MeshCache::FindOrLoad(kFileName, 0x3, 2);
        PutInProjectionOrder(mesh->Object(0, 0));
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
BENCHMARK(BM_PlainOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    // The open takes 7.49 M instructions, the plain open 4.57 M, of them the
    // loads 1.04 M and 0.83 M (the plain one's counting sort and gathers
    // 3.7 M), and time follows the instructions: medians 1.59 to 1.66 on one
    // machine, where the load alone as the baseline gave 3.8 to 4.2, moving
    // with the reader's work. A doubled open gives 3.2 and more.
    return RunBenchmarksWithRatio(argc, argv, "mesh_open", "BM_EditorLoadMesh/real_time",
                                  "BM_PlainOpen/real_time", "<= 2.4");
}
