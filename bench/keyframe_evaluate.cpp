// Evaluates 100 objects of 100-key tracks at scattered times, against a plain
// loop that finds each interval with std::upper_bound and interpolates with
// Vec3Lerp and Quaternion::Slerp.
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"

#include "bench/KeyedClips.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each benchmark iteration takes one time from g_times and computes the scale, translation and
// rotation of every object at it. One side calls EvaluateObject, the other searches the key times
// of the same clip itself. MakeClip must run before the benchmarks, because both read g_clip and
// g_times, and the clips are freed only after the last run.
constexpr int kObjects = 100;
constexpr int kKeys = 100;
constexpr int kTimes = 256;

KeyframeAnimation* g_clip = nullptr;
std::vector<float> g_times;

void MakeClip()
{
    std::vector<FixtureAniObject> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(KeyedObject("bone" + std::to_string(i), i - 1, kKeys, i, {0.01f, 0.005f}));
    g_clip = LoadKeyedClip("bench.ani", std::move(objects), kKeys);
    // Comes after the load because the times are made from the loaded clip.
    g_times = ScatteredTimes(*g_clip, kTimes);
}

// Takes the last key at or before t as the start of the interval, clamped so that k + 1 is still a
// key. With keys at 0, 10 and 20, t = 10 gives k = 1 and fraction 0, while t = 20 gives 2, clamped
// to 1, and fraction 1. The times must ascend without equal neighbours, which would divide by
// zero, and n must be at least 2.
Vector3 LerpTrack(float t, const float* times, const Vector3* values, int n)
{
    const int k = std::clamp(static_cast<int>(std::upper_bound(times, times + n, t) - times) - 1, 0, n - 2);
    Vector3 out;
    Vec3Lerp(out, values[k], values[k + 1], (t - times[k]) / (times[k + 1] - times[k]));
    return out;
}

void BM_EvaluateObject(benchmark::State& state)
{
    std::size_t next = 0;
    for (auto _ : state) {
        // Wraps after 256 iterations; both sides start at index 0 and so go through the same
        // sequence.
        const float t = g_times[next++ % kTimes];
        for (int i = 0; i < kObjects; ++i) {
            KeyTransform pose;
            g_clip->EvaluateObject(i, t, pose);
            benchmark::DoNotOptimize(pose);
        }
    }
    // The inverted rate is time per object: an iteration of 5 microseconds over 100 objects
    // reports 50 ns.
    state.counters["ns_per_object"] =
        benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UpperBoundSlerp(benchmark::State& state)
{
    std::size_t next = 0;
    for (auto _ : state) {
        const float t = g_times[next++ % kTimes];
        for (int i = 0; i < kObjects; ++i) {
            KeyTransform pose;
            // Scale, translation and rotation have key times of their own, so this side makes
            // three searches per object.
            pose.scale = LerpTrack(t, g_clip->GetKeyTimes(kScaleTrack, i), g_clip->GetScaleValues(i), kKeys);
            pose.translation =
                LerpTrack(t, g_clip->GetKeyTimes(kTranslationTrack, i), g_clip->GetTranslationValues(i), kKeys);
            const float* times = g_clip->GetKeyTimes(kRotationTrack, i);
            // The same interval rule as in LerpTrack, written out here because the rotation keys
            // go through Slerp.
            const int k = std::clamp(static_cast<int>(std::upper_bound(times, times + kKeys, t) - times) - 1, 0, kKeys - 2);
            const Quaternion* keys = g_clip->GetRotationValues(i);
            pose.rotation = keys[k].Slerp(keys[k + 1], (t - times[k]) / (times[k + 1] - times[k]));
            benchmark::DoNotOptimize(pose);
        }
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// UseRealTime adds "/real_time" to the benchmark's name, so the names main passes for the ratio
// must carry that suffix.
BENCHMARK(BM_EvaluateObject)->UseRealTime();
BENCHMARK(BM_UpperBoundSlerp)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TempDir dir;
    MakeClip();
    int result = RunBenchmarksWithRatio(
        argc, argv, "keyframe_evaluate", "BM_EvaluateObject/real_time", "BM_UpperBoundSlerp/real_time", "<= 1.2");
    FreeAnimationClips();
    return result;
}
