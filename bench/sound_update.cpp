// The per-frame sound update: 256 positioned sounds that move a little every
// frame compete for the 24 effect voices. Reported per source against a
// baseline that builds the same candidate records and sorts them.
#include "effects/sound/SoundLayer.h"
#include "effects/sound/SoundManager.h"
#include "platform/mss/MssOutput.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"
#include "testing/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kSources = 256;

Vector3 Place(int index, int frame)
{
    // Each frame turns every source by 0.01 radians around the origin. Radius and height depend
    // only on the index, so apart from rounding a source keeps its distance to the origin. Source
    // 10 starts at 3.7 radians on a radius of 105.
    const float angle = 0.37f * static_cast<float>(index) + 0.01f * static_cast<float>(frame);
    const float radius = 50.0f + 5.5f * static_cast<float>(index);
    return {radius * std::cos(angle), 0.5f * static_cast<float>(index % 7), radius * std::sin(angle)};
}

// Moves a source as ModifySound does, without its search by id.
void Move(SoundSource& source, const Vector3& position)
{
    const float reach = source.maxDistance;
    source.position = position;
    // The box must follow the position, since it spans the source's reach on every side. With a
    // reach of 100 at x = 10 it runs from -90 to 110.
    source.boxMinimum = position - Vector3{reach, reach, reach};
    source.boxMaximum = position + Vector3{reach, reach, reach};
}

// Starts the sound system without an audio device and keeps 256 sources playing for one benchmark.
// Each benchmark builds its own scene, so neither inherits the other's state.
class SoundScene {
public:
    SoundScene()
    {
        MssUseAudioDevice(false);
        const std::vector<std::int16_t> tone = MakeRamp(22050, 1, 3000, 0);
        const std::vector<std::uint8_t> wav = MakePcmWav({}, tone);
        // The file has to exist before the first PlaySound3D call names it.
        WriteFileBytes("loop.wav", std::string(wav.begin(), wav.end()));
        StartSound(nullptr);
        for (int i = 0; i < kSources; ++i) {
            const int id = PlaySound3D(0, "loop.wav", Place(i, 0), -1, 0, 0, 0, 0, 0);
            // These are plain pointers to sources the bank holds, and MoveAll uses them unchecked,
            // so each sound must have been found and must stay in the bank as long as the scene is
            // used.
            sources.push_back(GetSoundManager().EffectsBank(0)->Find(id));
        }
        // A first update before timing keeps the work of starting the voices out of the measured
        // frames.
        UpdateSound();
    }
    // The destructor body runs before the members are destroyed, so sound is shut down while the
    // folder still exists.
    ~SoundScene() { ShutdownSound(); }

    void MoveAll()
    {
        // Counts up first, because the constructor already placed the sources for frame 0.
        ++frame;
        for (int i = 0; i < kSources; ++i)
            Move(*sources[static_cast<std::size_t>(i)], Place(i, frame));
    }

    TempDir folder;
    std::vector<SoundSource*> sources;
    int frame = 0;
};

void BM_UpdateSound(benchmark::State& state)
{
    SoundScene scene;
    for (auto _ : state) {
        // Both benchmarks move the sources inside the timed loop, so this cost is in both sides of
        // the ratio.
        scene.MoveAll();
        UpdateSound();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSources);
}

// Carries the sort keys next to the pointer, so the comparison need not reach into the sources.
struct Candidate {
    SoundSource* source;
    float squaredDistance;
    std::uint32_t serialId;
};

void BM_BuildAndSortCandidates(benchmark::State& state)
{
    SoundScene scene;
    std::vector<Candidate> candidates;
    const Vector3 listener{};
    for (auto _ : state) {
        scene.MoveAll();
        // Clearing keeps the capacity, so later frames do not allocate again.
        candidates.clear();
        for (SoundSource* source : scene.sources) {
            const Vector3 offset = source->position - listener;
            const float squared = Vec3Dot(offset, offset);
            // Squared values are compared to save a square root. A source exactly at its maximum
            // distance is left out.
            if (squared < source->squaredMaxDistance)
                candidates.push_back({source, squared, source->serialId});
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            // Nearest first; at equal distance the higher serialId comes first, so the order does
            // not depend on how std::sort treats ties.
            if (a.squaredDistance != b.squaredDistance)
                return a.squaredDistance < b.squaredDistance;
            return a.serialId > b.serialId;
        });
        benchmark::DoNotOptimize(candidates.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSources);
}

} // namespace

BENCHMARK(BM_UpdateSound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildAndSortCandidates)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Both handle the same 256 sources a frame, so the time ratio is the ratio per source.
    return RunBenchmarksWithRatio(
        argc, argv, "sound_update_vs_sort", "BM_UpdateSound", "BM_BuildAndSortCandidates", "<= 2.1");
}
