// Skins a 60,000-vertex mesh of 1 to 4 influences per vertex over 64 bones,
// positions and normals, against a plain loop that transforms every vertex
// by one matrix.
#include "bench/SkinnedCharacter.h"
#include "render/Mesh.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kVertices = 60000;
constexpr int kBones = 64;

// Both benchmarks read these globals, so MakeSkin has to run before them.
std::unique_ptr<Mesh> g_mesh;
std::vector<Matrix4> g_matrices;
std::vector<std::int32_t> g_nodeMap;

void MakeSkin()
{
    g_mesh = LoadSkinnedCharacter("skin.msh", kVertices, kBones);
    // There is one matrix more than there are bones, so indices 0 to 64 are all valid.
    g_matrices.resize(kBones + 1);
    for (int b = 0; b <= kBones; ++b) {
        const float a = 0.01f * static_cast<float>(b);
        // Matrix 0 is the identity, and the others lean and shift a little more with each index.
        // Matrix 64 has a = 0.64 and moves by (0.64, 1.28, -0.64), stored in elements 12 to 14.
        g_matrices[b] = Matrix4(1, a, 0, 0, -a, 1, 0, 0, 0, 0, 1, 0, a, 2 * a, -a, 1);
    }
    g_nodeMap.resize(kBones + 1);
    for (int b = 0; b <= kBones; ++b)
        g_nodeMap[b] = b;
}

void BM_Skinning(benchmark::State& state)
{
    // The output buffers are allocated outside the timed loop, so only the skinning itself is
    // measured.
    std::vector<Vector3> positions(kVertices), normals(kVertices);
    for (auto _ : state) {
        g_mesh->SkinObjectVertices(0, 0, g_nodeMap.data(), g_matrices.data(), positions.data(), normals.data(),
                                   kDeformPositions | kDeformNormals);
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(normals.data());
    }
    // The inverted rate is time per vertex: 60,000 vertices in 600 microseconds show as 10 ns.
    state.counters["ns_per_vertex"] =
        benchmark::Counter(kVertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OneMatrixLoop(benchmark::State& state)
{
    const Vector3* sourcePositions = g_mesh->GetPositions(0, 0);
    const Vector3* sourceNormals = g_mesh->GetNormals(0, 0);
    const Matrix4& m = g_matrices[kBones];
    std::vector<Vector3> positions(kVertices), normals(kVertices);
    for (auto _ : state) {
        for (int v = 0; v < kVertices; ++v) {
            const Vector3 p = sourcePositions[v];
            const Vector3 n = sourceNormals[v];
            // The point is multiplied as a row vector, so the translation comes from elements 12
            // to 14. Normals below leave it out, because a shift must not change a direction.
            // Neither result is normalised.
            positions[v] = {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
            normals[v] = {n.x * m[0] + n.y * m[4] + n.z * m[8], n.x * m[1] + n.y * m[5] + n.z * m[9],
                          n.x * m[2] + n.y * m[6] + n.z * m[10]};
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(normals.data());
    }
    state.counters["ns_per_vertex"] =
        benchmark::Counter(kVertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// UseRealTime adds "/real_time" to the benchmark's name, and main has to look the results up under
// that longer name.
BENCHMARK(BM_Skinning)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OneMatrixLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TempDir dir;
    MakeSkin();
    int result = RunBenchmarksWithRatio(argc, argv, "skinning", "BM_Skinning/real_time", "BM_OneMatrixLoop/real_time",
                                        "<= 2.4");
    // Frees the mesh before the temporary folder goes, not at static destruction after main.
    g_mesh.reset();
    return result;
}
