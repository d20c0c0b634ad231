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

#include "testing/AniFixture.h"
#include "testing/BenchmarkRatio.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBones = 64;
constexpr int kKeys = 100;
constexpr int kTimes = 256;

KeyframeAnimation* g_clip = nullptr;
Mesh* g_mesh = nullptr;
std::vector<float> g_times;

// A tree: bone i hangs from bone (i - 1) / 2.
FixtureAniObject Bone(int i)
{
    FixtureAniObject o;
    o.name = "bone" + std::to_string(i);
    o.parent = i == 0 ? -1 : (i - 1) / 2;
    o.ClearKeys();
    for (int k = 0; k < kKeys; ++k) {
        const float f = static_cast<float>(k + i);
        const std::int32_t ms = 40 * k;
        o.scaleTimes.push_back(ms);
        o.scales.push_back({1.0f + 0.001f * f, 1.0f, 1.0f - 0.0005f * f});
        o.rotationTimes.push_back(ms);
        const float half = 0.05f * f;
        o.rotations.push_back({std::sin(half) * 0.6f, std::sin(half) * 0.8f, 0.0f, std::cos(half)});
        o.translationTimes.push_back(ms);
        o.translations.push_back({f, 0.5f * f, -f});
    }
    return o;
}

void MakeScene()
{
    FixtureAni ani;
    ani.lengthMs = 40 * kKeys;
    FixtureMesh mesh;
    for (int i = 0; i < kBones; ++i) {
        ani.objects.push_back(Bone(i));
        mesh.nodeNames.push_back("bone" + std::to_string(i));
    }
    ani.longForm = true;
    WriteAniFixture("bench.ani", ani);
    g_clip = LoadAnimationClip("bench.ani", 0);
    mesh.objects.push_back(MakeRigidObject("bone0", 3));
    WriteMeshFixture("bench.msh", mesh);
    g_mesh = MeshCache::LoadNew("bench.msh", 0, 0);
    std::uint32_t state = 12345;
    for (int k = 0; k < kTimes; ++k) {
        state = state * 1664525u + 1013904223u;
        g_times.push_back(g_clip->GetLength() * static_cast<float>(state >> 8) / 16777216.0f);
    }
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
            const int parent = i == 0 ? 0 : (i - 1) / 2 + 1;
            Matrix4Multiply(local, worlds[static_cast<std::size_t>(parent)], worlds[static_cast<std::size_t>(i + 1)]);
        }
        benchmark::DoNotOptimize(worlds.data());
    }
    state.counters["ns_per_node"] =
        benchmark::Counter(kBones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ManagerFrame)->UseRealTime();
BENCHMARK(BM_PlainHierarchy)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TempDir dir;
    MakeScene();
    int result = RunBenchmarksWithRatio(
        argc, argv, "animation_update", "BM_ManagerFrame/real_time", "BM_PlainHierarchy/real_time", "<= 1.5");
    delete g_mesh;
    FreeAnimationClips();
    return result;
}
