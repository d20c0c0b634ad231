// AnimationMixer::EvaluateObject for 64 objects with 4 channels, each playing
// a 100-key clip, against evaluating the same four clips without blending.
#include "effects/animation/AnimationMixer.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"

#include "bench/KeyedClips.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Times sampling 64 object poses through one AnimationMixer with four ramp channels against
// sampling the same four clips directly, and reports the ratio. MakeMixer fills g_clips and
// g_mixer, which both benchmark functions read, so it has to run before the benchmarks start. The
// mixer is ticked once to 1.37 and the baseline passes 1.37 as its sample time.
constexpr int kObjects = 64;
constexpr int kKeys = 100;
constexpr int kChannels = 4;

std::vector<KeyframeAnimation*> g_clips;
std::unique_ptr<AnimationMixer> g_mixer;

void MakeMixer()
{
    std::string weights = "#upper\n{\n";
    for (int i = 0; i < kObjects; ++i)
        weights += "bone=0.5,bone" + std::to_string(i) + "\n";
    weights += "}\n#lower\n{\n";
    for (int i = 0; i < kObjects; ++i)
        weights += "bone=0.5,bone" + std::to_string(i) + "\n";
    weights += "}\n";
    WriteFileBytes("parts.txt", weights);
    for (int c = 0; c < kChannels; ++c) {
        std::vector<FixtureAniObject> objects;
        // The fourth argument differs from clip to clip: for bone3 it is 3, 10, 17 and 24. The
        // second argument is -1 for the first object and the previous index for the others.
        for (int i = 0; i < kObjects; ++i)
            objects.push_back(KeyedObject("bone" + std::to_string(i), i - 1, kKeys, i + 7 * c, {0.01f, 0.0f}));
        g_clips.push_back(LoadKeyedClip("clip" + std::to_string(c) + ".ani", std::move(objects), kKeys));
    }
    g_mixer = std::make_unique<AnimationMixer>(g_clips[0], "parts.txt");
    for (int c = 0; c < kChannels; ++c)
        g_mixer->AddRampChannel(g_clips[c], c, 0.0f, 0.0f, 1.0f, c % 2);
    // The timed loop does not tick, so each iteration evaluates the same mixer state.
    g_mixer->Tick(1.37f);
}

void BM_MixerEvaluateObject(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            KeyTransform pose;
            g_mixer->EvaluateObject(i, 0.0f, pose);
            benchmark::DoNotOptimize(pose);
        }
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FourClipsUnblended(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            for (const KeyframeAnimation* clip : g_clips) {
                KeyTransform pose;
                clip->EvaluateObject(i, 1.37f, pose);
                benchmark::DoNotOptimize(pose);
            }
        }
    }
    // The count is objects, not clip evaluations: an iteration makes 256 evaluations but is
    // divided by 64, which keeps the figure comparable with the mixer's.
    state.counters["ns_per_object"] =
        benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_MixerEvaluateObject)->UseRealTime();
BENCHMARK(BM_FourClipsUnblended)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TempDir dir;
    MakeMixer();
    int result = RunBenchmarksWithRatio(
        argc, argv, "mixer_evaluate", "BM_MixerEvaluateObject/real_time", "BM_FourClipsUnblended/real_time", "<= 1.6");
    // The mixer was given pointers to the clips, so it is released before they are freed.
    g_mixer.reset();
    FreeAnimationClips();
    return result;
}
