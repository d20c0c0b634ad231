// One frame of a 60,000-vertex skinned character on 64 bones through the
// deformed-vertex cache (Reset, Update, GetObjectVertices with flags 7 of every
// object) against Mesh::SkinObjectVertices called directly with the same
// matrices and flags.
#include "effects/animation/AnimationManager.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/DeformedVertexCache.h"
#include "effects/animation/KeyframeAnimation.h"

#include "bench/SkinnedCharacter.h"
#include "testing/AniFixture.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kVertices = 60000;
constexpr int kBones = 64;
constexpr std::uint32_t kFlags = kRequestPositions | kRequestNormals | kRequestNormalize;

std::unique_ptr<Mesh> g_mesh;
KeyframeAnimation* g_clip = nullptr;

// "Body" at the root and a clip object for every node of the mesh: object n
// is node n, "Bone<n - 1>", hanging from object n / 2 (object 1 from the body).
// A node without one would be -1 in the manager's node map, which the cache
// puts on the root and the direct side would read before its matrices.
void MakeCharacter()
{
    g_mesh = LoadSkinnedCharacter("character.msh", kVertices, kBones);
    FixtureAni ani;
    ani.lengthMs = 2000;
    ani.objects.push_back(SteppedAniObject("Body", -1, 8));
    for (int n = 1; n <= kBones; ++n)
        ani.objects.push_back(SteppedAniObject("Bone" + std::to_string(n - 1), n / 2, 8));
    WriteAniFixture("character.ani", ani);
    g_clip = LoadAnimationClip("character.ani", 0);
}

float FrameTime(std::size_t frame)
{
    return 0.04f * static_cast<float>(frame % 50);
}

void BM_CachedFrame(benchmark::State& state)
{
    DeformedVertexCache& cache = GetDeformedVertexCache();
    AnimationManager manager("");
    manager.InitSingle(0.0f, 1, g_clip, g_mesh.get());
    Matrix4 world;
    Matrix4Identity(world);
    std::size_t frame = 0;
    for (auto _ : state) {
        cache.Reset();
        manager.Update(FrameTime(frame++), world, 0);
        for (int object = 0; object < g_mesh->GetObjectCount(); ++object) {
            Vector3* positions = nullptr;
            Vector3* normals = nullptr;
            cache.GetObjectVertices(manager, 0, object, 0, kFlags, &positions, &normals, nullptr, nullptr);
            benchmark::DoNotOptimize(positions);
            benchmark::DoNotOptimize(normals);
        }
    }
    state.counters["ns_per_vertex"] =
        benchmark::Counter(kVertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    cache.Clear();
}

// One frame through the cache: its vertices, and the matrices and node map it
// skinned them with, for skinning directly.
struct CachedFrameSeven {
    CachedFrameSeven() : manager("")
    {
        manager.InitSingle(0.0f, 1, g_clip, g_mesh.get());
        Matrix4 world;
        Matrix4Identity(world);
        manager.Update(FrameTime(7), world, 0);
        GetDeformedVertexCache().GetObjectVertices(manager, 0, 0, 0, kFlags, &positions, &normals, nullptr, nullptr);
        matrices.assign(manager.GetSkinMatrices(), manager.GetSkinMatrices() + manager.GetNodeCount());
        nodeMap = manager.GetMeshNodeMap(0);
    }
    ~CachedFrameSeven() { GetDeformedVertexCache().Clear(); }
    CachedFrameSeven(const CachedFrameSeven&) = delete;
    CachedFrameSeven& operator=(const CachedFrameSeven&) = delete;

    void SkinDirectly(Vector3* outPositions, Vector3* outNormals) const
    {
        g_mesh->SkinObjectVertices(0, 0, nodeMap, matrices.data(), outPositions, outNormals,
                                   kDeformPositions | kDeformNormals | kDeformNormalize);
    }

    AnimationManager manager;
    Vector3* positions = nullptr;
    Vector3* normals = nullptr;
    std::vector<Matrix4> matrices;
    const std::int32_t* nodeMap = nullptr;
};

void BM_DirectSkinning(benchmark::State& state)
{
    const CachedFrameSeven frame;
    std::vector<Vector3> positions(kVertices), normals(kVertices);
    for (auto _ : state) {
        frame.SkinDirectly(positions.data(), normals.data());
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(normals.data());
    }
    state.counters["ns_per_vertex"] =
        benchmark::Counter(kVertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The two sides do the same work only where skinning directly gives the
// cache's vertices to the bit.
bool DirectSkinningGivesTheCachedVertices()
{
    const CachedFrameSeven frame;
    std::vector<Vector3> positions(kVertices), normals(kVertices);
    frame.SkinDirectly(positions.data(), normals.data());
    const std::size_t bytes = kVertices * sizeof(Vector3);
    return std::memcmp(positions.data(), frame.positions, bytes) == 0 &&
           std::memcmp(normals.data(), frame.normals, bytes) == 0;
}

BENCHMARK(BM_CachedFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DirectSkinning)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TempDir dir;
    MakeCharacter();
    constexpr const char* kTarget = "<= 1.5";
    int result = 1;
    if (DirectSkinningGivesTheCachedVertices()) {
        result = RunBenchmarksWithRatio(argc, argv, "deformed_vertices", "BM_CachedFrame/real_time",
                                        "BM_DirectSkinning/real_time", kTarget);
    } else {
        std::printf("skinning directly gives other vertices than the cache\n");
        PrintRatio("deformed_vertices", {}, kTarget);
    }
    g_mesh.reset();
    FreeAnimationClips();
    return result;
}
