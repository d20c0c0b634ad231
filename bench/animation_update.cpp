// One animated frame of a 64-bone clip of 100-key tracks: Update,
// UpdateParticles and every node's world and skin matrix, against a plain loop
// that evaluates the same objects with EvaluateObject, ToMatrix and
// Matrix4Multiply in parent order.
#include "effects/animation/AnimationManager.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"

#include "bench/KeyedClips.h"
#include "testing/BenchmarkRatio.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes a clip and a mesh to disk, loads them once into globals, and times two ways of posing the
// same skeleton from them. Both loops walk the same list of scattered times from its start, so
// they evaluate the same sequence of poses. The manager is asked for nodes 1 to 64, and the plain
// loop keeps its matrices in the same numbering, with slot 0 as the identity root. main makes the
// scene before the benchmarks run and frees it after them.
constexpr int kBones = 64;
constexpr int kKeys = 100;
constexpr int kTimes = 256;

KeyframeAnimation* g_clip = nullptr;
Mesh* g_mesh = nullptr;
std::vector<float> g_times;

void MakeScene()
{
    std::vector<FixtureAniObject> bones;
    FixtureMesh mesh;
    for (int i = 0; i < kBones; ++i) {
        const std::string name = "bone" + std::to_string(i);
        // a tree: bone i hangs from bone (i - 1) / 2
        bones.push_back(KeyedObject(name, i == 0 ? -1 : (i - 1) / 2, kKeys, i, {0.001f, 0.0005f}));
        mesh.nodeNames.push_back(name);
    }
    g_clip = LoadKeyedClip("bench.ani", std::move(bones), kKeys);
    mesh.objects.push_back(MakeRigidObject("bone0", 3));
    WriteMeshFixture("bench.msh", mesh);
    g_mesh = MeshCache::LoadNew("bench.msh", 0, 0);
    g_times = ScatteredTimes(*g_clip, kTimes);
}

void BM_ManagerFrame(benchmark::State& state)
{
    AnimationManager manager("");
    manager.InitSingle(0.0f, 1, g_clip, g_mesh);
    Matrix4 world;
    Matrix4Identity(world);
    std::size_t next = 0;
    for (auto _ : state) {
        const float t = g_times[next++ % kTimes];
        manager.Update(t, world, 0);
        manager.UpdateParticles(t, 0.0f);
        for (int node = 1; node <= kBones; ++node)
            benchmark::DoNotOptimize(manager.ComputeNodeMatrix(node, t, 1));
    }
    // The frame rate times 64, inverted, is the time per node in seconds: a frame of 6.4 us comes
    // out as 100 ns.
    state.counters["ns_per_node"] =
        benchmark::Counter(kBones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlainHierarchy(benchmark::State& state)
{
    std::vector<Matrix4> worlds(kBones + 1);
    Matrix4Identity(worlds[0]);
    std::size_t next = 0;
    for (auto _ : state) {
        const float t = g_times[next++ % kTimes];
        for (int i = 0; i < kBones; ++i) {
            KeyTransform pose;
            g_clip->EvaluateObject(i, t, pose);
            Matrix4 local;
            pose.ToMatrix(local);
            // Slot of the parent's world matrix: bone 5 hangs from bone 2, so it reads slot 3 and
            // writes slot 6. A parent's index is below its child's, so ascending order has the
            // parent's matrix ready.
            const int parent = i == 0 ? 0 : (i - 1) / 2 + 1;
            Matrix4Multiply(local, worlds[static_cast<std::size_t>(parent)], worlds[static_cast<std::size_t>(i + 1)]);
        }
        benchmark::DoNotOptimize(worlds.data());
    }
    state.counters["ns_per_node"] =
        benchmark::Counter(kBones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// UseRealTime adds /real_time to the registered names, and main has to pass them in that form.
BENCHMARK(BM_ManagerFrame)->UseRealTime();
BENCHMARK(BM_PlainHierarchy)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The scene's files have relative names, so the folder has to exist before MakeScene writes
    // them.
    TempDir dir;
    MakeScene();
    int result = RunBenchmarksWithRatio(
        argc, argv, "animation_update", "BM_ManagerFrame/real_time", "BM_PlainHierarchy/real_time", "<= 1.8");
    delete g_mesh;
    FreeAnimationClips();
    return result;
}
