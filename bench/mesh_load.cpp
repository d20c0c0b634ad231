// Loads a mesh of 1,000,000 vertices in 20 objects, half of them skinned,
// from a file in the page cache, against reading the same file into memory.
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "testing/BenchmarkRatio.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"

#include <cstdint>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFileName = "bench.msh";
constexpr int kObjects = 20;
constexpr int kVerticesPerObject = 50000;

void WriteBenchMesh()
{
    FixtureMesh mesh;
    for (int i = 0; i < kObjects; ++i) {
        std::string name = "part" + std::to_string(i);
        float seed = static_cast<float>(i);
        if (i % 2)
            mesh.objects.push_back(MakeRigidObject(name, kVerticesPerObject, seed));
        else
            mesh.objects.push_back(
                MakeSkinnedObject(name, {{1, 10000}, {2, 20000}, {3, 10000}, {4, 10000}}, kObjects, seed));
    }
    mesh.objects.push_back(MakeCdmObject("CDM_all", 8));
    WriteMeshFixture(kFileName, mesh);
}

Material* BenchMaterial(const char*)
{
    static Material material;
    return &material;
}

void BM_MeshLoad(benchmark::State& state)
{
    SetMaterialForTextureHook(BenchMaterial);
    for (auto _ : state) {
        // The editor's flags; a private copy, so every iteration loads the file.
        std::unique_ptr<Mesh> mesh(MeshCache::LoadNew(kFileName, 0x3, 2));
        benchmark::DoNotOptimize(mesh->GetBoundsRadius());
        // The heap gives the mesh's storage back, so that every load puts its
        // arrays in fresh pages as the plain read does; left to itself it
        // keeps them or not by what happens to lie at its top.
        mesh.reset();
        malloc_trim(0);
    }
    SetMaterialForTextureHook(nullptr);
}

void BM_ReadFileIntoMemory(benchmark::State& state)
{
    for (auto _ : state) {
        int fd = open(kFileName, O_RDONLY);
        struct stat info {};
        fstat(fd, &info);
        auto size = static_cast<std::size_t>(info.st_size);
        std::unique_ptr<char[]> bytes(new char[size]);
        for (std::size_t done = 0; done < size;) {
            ssize_t n = read(fd, bytes.get() + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        close(fd);
        benchmark::DoNotOptimize(bytes.get());
    }
}

BENCHMARK(BM_MeshLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFileIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TempDir dir;
    WriteBenchMesh();
    delete MeshCache::LoadNew(kFileName, 0x1, 0); // warms the page cache
    return RunBenchmarksWithRatio(argc, argv, "mesh_load", "BM_MeshLoad/real_time",
                                  "BM_ReadFileIntoMemory/real_time",
                                  "<= 1.3");
}
