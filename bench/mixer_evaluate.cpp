// AnimationMixer::EvaluateObject for 64 objects with 4 channels, each playing
// a 100-key clip, against evaluating the same four clips without blending.
#include "effects/animation/AnimationMixer.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/KeyframeAnimation.h"

#include "testing/AniFixture.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 64;
constexpr int kKeys = 100;
constexpr int kChannels = 4;

std::vector<KeyframeAnimation*> g_clips;
std::unique_ptr<AnimationMixer> g_mixer;

FixtureAniObject Track(int object, int clip)
{
    FixtureAniObject o;
    o.name = "bone" + std::to_string(object);
    o.parent = object - 1;
    o.ClearKeys();
    for (int k = 0; k < kKeys; ++k) {
        const float f = static_cast<float>(k + object + 7 * clip);
        const std::int32_t ms = 40 * k;
        o.scaleTimes.push_back(ms);
        o.scales.push_back({1.0f + 0.01f * f, 1.0f, 1.0f});
        o.rotationTimes.push_back(ms);
        const float half = 0.05f * f;
        o.rotations.push_back({std::sin(half) * 0.6f, std::sin(half) * 0.8f, 0.0f, std::cos(half)});
        o.translationTimes.push_back(ms);
        o.translations.push_back({f, 0.5f * f, -f});
    }
    return o;
}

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
        FixtureAni ani;
        ani.lengthMs = 40 * kKeys;
        ani.longForm = true;
        for (int i = 0; i < kObjects; ++i)
            ani.objects.push_back(Track(i, c));
        const std::string name = "clip" + std::to_string(c) + ".ani";
        WriteAniFixture(name, ani);
        g_clips.push_back(LoadAnimationClip(name.c_str(), 0));
    }
    g_mixer = std::make_unique<AnimationMixer>(g_clips[0], "parts.txt");
    for (int c = 0; c < kChannels; ++c)
        g_mixer->AddRampChannel(g_clips[c], c, 0.0f, 0.0f, 1.0f, c % 2);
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
    g_mixer.reset();
    FreeAnimationClips();
    return result;
}
