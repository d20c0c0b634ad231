// Mixing cost of the sound driver: 32 looping voices of mixed rates and
// formats (four of them streams), 60 seconds of 22050 Hz output pulled in
// device-sized buffers. Reported as times faster than real time: the 60
// seconds over the CPU seconds of the thread that mixes, in many rounds.
#include "platform/mss/Mss.h"
#include "platform/mss/MssOutput.h"
#include "platform/mss/StereoFormat.h"
#include "testing/BenchmarkRatio.h"
#include "testing/WavWriter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kOutputRate = 22050;
constexpr int kSeconds = 60;
constexpr int kVoices = 32;
constexpr int kStreams = 4;
constexpr int kBufferFrames = 1024;

struct VoiceKind {
    int channels;
    int rate;
    int bits; // 4 for IMA ADPCM
    S32 playbackRate; // 0 keeps the file's rate
};

const VoiceKind kKinds[] = {
    {1, 11025, 8, 0},
    {1, 22050, 16, 0},
    {2, 44100, 16, 0},
    {1, 22050, 4, 24000},
    {2, 16000, 8, 0},
    {2, 32000, 4, 0},
    {1, 8000, 16, 9000},
    {2, 22050, 16, 19000},
};

std::vector<std::uint8_t> MakeImage(const VoiceKind& kind, int index)
{
    const int frames = kind.rate + 997 * index; // one to several seconds
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < kind.channels; ++channel)
            samples.push_back(static_cast<std::int16_t>(6000 * std::sin((0.01 + 0.002 * index) * frame + channel)));
    if (kind.bits == 4)
        return MakeImaAdpcmWav(kind.channels, kind.rate, samples);
    return MakePcmWav({kind.channels, kind.rate, kind.bits}, samples);
}

class MixScene {
public:
    MixScene()
    {
        MssUseAudioDevice(false);
        AIL_startup();
        const WAVEFORMATEX format = StereoOutputFormat(kOutputRate);
        AIL_waveOutOpen(&driver_, nullptr, -1, &format);
        for (int i = 0; i < kVoices; ++i)
            AddVoice(kKinds[i % std::size(kKinds)], i);
    }
    ~MixScene()
    {
        AIL_shutdown();
        for (int fd : fds_)
            close(fd);
    }

    bool Complete() const { return voices_ == kVoices; }

    void MixSixtySeconds()
    {
        std::vector<std::int16_t> buffer(2 * kBufferFrames);
        for (int done = 0; done < kSeconds * kOutputRate; done += kBufferFrames) {
            MssPullFrames(driver_, buffer);
            benchmark::DoNotOptimize(buffer.data());
        }
    }

private:
    void AddVoice(const VoiceKind& kind, int index)
    {
        const std::vector<std::uint8_t> image = MakeImage(kind, index);
        const F32 pan = static_cast<F32>(index % 5) / 4.0f;
        if (index < kStreams) {
            const int fd = memfd_create("voice", 0);
            fds_.push_back(fd);
            if (write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size()))
                return;
            lseek(fd, 0, SEEK_SET);
            const std::string name = "\\\\\\\\" + std::to_string(fd) + "," + std::to_string(image.size()) + ".wav";
            HSTREAM stream = AIL_open_stream(driver_, name.c_str(), 0);
            if (!stream)
                return;
            AIL_set_stream_loop_count(stream, 0);
            AIL_set_stream_volume_pan(stream, 0.3f, pan);
            if (kind.playbackRate)
                AIL_set_stream_playback_rate(stream, kind.playbackRate);
            AIL_start_stream(stream);
        } else {
            HSAMPLE sample = AIL_allocate_sample_handle(driver_);
            if (!AIL_set_sample_file(sample, image.data(), 0))
                return;
            AIL_set_sample_loop_count(sample, 0);
            AIL_set_sample_loop_block(sample, 400 * index, -1);
            AIL_set_sample_volume_pan(sample, 0.3f, pan);
            if (kind.playbackRate)
                AIL_set_sample_playback_rate(sample, kind.playbackRate);
            AIL_start_sample(sample);
        }
        ++voices_;
    }

    HDIGDRIVER driver_ = nullptr;
    std::vector<int> fds_;
    int voices_ = 0;
};

void BM_Mix32VoicesSixtySeconds(benchmark::State& state)
{
    MixScene scene;
    if (!scene.Complete()) {
        state.SkipWithError("the voices did not load");
        return;
    }
    for (auto _ : state)
        scene.MixSixtySeconds();
    state.counters["audio_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Mix32VoicesSixtySeconds)->Unit(benchmark::kMillisecond);

// CPU seconds to mix the sixty seconds of one scene.
double SecondsToMix(MixScene& scene)
{
    const double start = ThreadSeconds();
    scene.MixSixtySeconds();
    return ThreadSeconds() - start;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The baseline is real time: 60 seconds of output.
    MixScene scene;
    return PrintRatio("mss_mix_vs_realtime",
                      InterleavedRatio([] { return kSeconds; }, [&scene] { return SecondsToMix(scene); },
                                       RatioRounds{}.count),
                      ">= 750");
}
