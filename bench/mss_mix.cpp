// Mixing cost of the sound driver: 32 looping voices of mixed rates and
// formats (four of them streams), 60 seconds of 22050 Hz output pulled in
// device-sized buffers, against a plain loop that mixes the same voices'
// 16-bit frames with the same gains and rates into the same buffers, with
// nothing of the driver's handles, streams and passes. Both sides are CPU
// seconds of the thread that mixes, so the ratio does not follow the clock.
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

// Mixes sixty seconds of the same 32 synthetic voices in two ways and prints the ratio of their
// CPU times. MixScene writes each voice as a WAV image, loads it into the sound driver as a stream
// or a sample and pulls finished buffers; PlainMix keeps the raw frames and runs its own
// resampling loop. Both take kinds, samples, pans and volume from the same helpers, so a change
// there reaches both sides. Each object keeps its playback positions from one sixty-second run to
// the next.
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

// Voices take these in turn by index modulo 8, so each kind occurs four times. The four streams
// are voices 0 to 3 and therefore use the first four kinds.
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

// Interleaved 16-bit frames, one to several seconds.
std::vector<std::int16_t> MakeSamples(const VoiceKind& kind, int index)
{
    // The index lengthens each voice, so voices of one kind do not wrap together: voice 0 has
    // 11025 frames, voice 8 of the same kind has 19001.
    const int frames = kind.rate + 997 * index;
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < kind.channels; ++channel)
            samples.push_back(static_cast<std::int16_t>(6000 * std::sin((0.01 + 0.002 * index) * frame + channel)));
    return samples;
}

// Cycles through 0, 0.25, 0.5, 0.75 and 1, so voice 7 gets 0.5.
F32 VoicePan(int index) { return static_cast<F32>(index % 5) / 4.0f; }
constexpr F32 kVoiceVolume = 0.3f;

std::vector<std::uint8_t> MakeImage(const VoiceKind& kind, int index)
{
    const std::vector<std::int16_t> samples = MakeSamples(kind, index);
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
        // The driver goes down before the descriptors are closed, because its streams were opened
        // on them.
        AIL_shutdown();
        for (int fd : fds_)
            close(fd);
    }

    bool Complete() const { return voices_ == kVoices; }

    void MixSixtySeconds()
    {
        std::vector<std::int16_t> buffer(2 * kBufferFrames);
        // Rounds up to whole buffers: 1,323,000 frames take 1292 buffers, which hold 1,323,008.
        // PlainMix uses the same loop bounds, so both sides produce the same amount.
        for (int done = 0; done < kSeconds * kOutputRate; done += kBufferFrames) {
            MssPullFrames(driver_, buffer);
            benchmark::DoNotOptimize(buffer.data());
        }
    }

private:
    void AddVoice(const VoiceKind& kind, int index)
    {
        const std::vector<std::uint8_t> image = MakeImage(kind, index);
        const F32 pan = VoicePan(index);
        if (index < kStreams) {
            const int fd = memfd_create("voice", 0);
            // Stored before the write is checked, so the destructor closes it even if this voice
            // is given up.
            fds_.push_back(fd);
            if (write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size()))
                return;
            // The write left the file offset at the end of the image.
            lseek(fd, 0, SEEK_SET);
            // The literal yields four backslashes, followed by descriptor, comma and byte size:
            // descriptor 5 with 1000 bytes becomes \\\\5,1000.wav.
            const std::string name = "\\\\\\\\" + std::to_string(fd) + "," + std::to_string(image.size()) + ".wav";
            HSTREAM stream = AIL_open_stream(driver_, name.c_str(), 0);
            if (!stream)
                return;
            AIL_set_stream_loop_count(stream, 0);
            AIL_set_stream_volume_pan(stream, kVoiceVolume, pan);
            if (kind.playbackRate)
                AIL_set_stream_playback_rate(stream, kind.playbackRate);
            AIL_start_stream(stream);
        } else {
            HSAMPLE sample = AIL_allocate_sample_handle(driver_);
            if (!AIL_set_sample_file(sample, image.data(), 0))
                return;
            AIL_set_sample_loop_count(sample, 0);
            // The start is a byte offset into the sample data and -1 means its end. Voice 4 loops
            // from byte 1600, which is frame 800 in its two-byte frames.
            AIL_set_sample_loop_block(sample, 400 * index, -1);
            AIL_set_sample_volume_pan(sample, kVoiceVolume, pan);
            if (kind.playbackRate)
                AIL_set_sample_playback_rate(sample, kind.playbackRate);
            AIL_start_sample(sample);
        }
        // Reached only when the voice was loaded and started; each early return above leaves the
        // count short, and Complete reports that.
        ++voices_;
    }

    HDIGDRIVER driver_ = nullptr;
    std::vector<int> fds_;
    int voices_ = 0;
};

// The scene's voices as 16-bit frames in memory, mixed by one plain loop:
// a frame and its successor interpolated at the 32.32 position, scaled by
// the two Q15 gains into the sums, which saturate into the output.
class PlainMix {
public:
    PlainMix()
    {
        for (int i = 0; i < kVoices; ++i) {
            const VoiceKind& kind = kKinds[i % std::size(kKinds)];
            Voice voice;
            voice.samples = MakeSamples(kind, i);
            voice.channels = kind.channels;
            voice.frames = voice.samples.size() / static_cast<std::size_t>(kind.channels);
            // About where the sample's loop block starts; a stream loops whole.
            const int bytesPerFrame = std::max(1, kind.channels * kind.bits / 8);
            // Turns the byte offset into frames. Mono 4-bit gives 4 / 8 = 0 bytes per frame, which
            // the maximum raises to 1 to avoid dividing by zero. The limit of frames - 1 keeps the
            // loop at least one frame long.
            voice.loopStart = i < kStreams ? 0 : std::min<std::size_t>(400 * i / bytesPerFrame, voice.frames - 1);
            const S32 rate = kind.playbackRate ? kind.playbackRate : kind.rate;
            // Source frames per output frame in 32.32 fixed point; 44100 Hz gives exactly 2 << 32.
            // The rate is widened first because the shift needs 64 bits.
            voice.step = (static_cast<std::uint64_t>(rate) << 32) / kOutputRate;
            const F32 pan = VoicePan(i);
            // The centre leaves both sides at full volume, and moving away lowers only the far
            // side. Pan 0.25 gives factors 1 and 0.5, so the gains are 9830 and 4915.
            voice.gainLeft = Gain(kVoiceVolume * std::min(1.0f, 2.0f * (1.0f - pan)));
            voice.gainRight = Gain(kVoiceVolume * std::min(1.0f, 2.0f * pan));
            voices_.push_back(std::move(voice));
        }
    }

    void MixSixtySeconds()
    {
        std::vector<std::int16_t> buffer(2 * kBufferFrames);
        std::vector<std::int32_t> sums(2 * kBufferFrames);
        for (int done = 0; done < kSeconds * kOutputRate; done += kBufferFrames) {
            std::fill(sums.begin(), sums.end(), 0);
            // The channel count is tested once per voice and buffer; inside the loop it is a
            // template constant.
            for (Voice& voice : voices_)
                voice.channels == 1 ? MixVoice<1>(voice, sums) : MixVoice<2>(voice, sums);
            // With amplitude 6000 and gain 0.3 a voice adds up to about 1800, so 32 voices could
            // reach 57,600 and leave the 16-bit range. The 32-bit sums hold that, and the clamp
            // belongs here, after the last voice.
            for (std::size_t i = 0; i < sums.size(); ++i)
                buffer[i] = static_cast<std::int16_t>(std::clamp(sums[i], -32768, 32767));
            benchmark::DoNotOptimize(buffer.data());
        }
    }

private:
    struct Voice {
        std::vector<std::int16_t> samples;
        int channels = 1;
        std::size_t frames = 0;
        std::size_t loopStart = 0;
        // Upper 32 bits are the frame, lower 32 the fraction. It stays below the voice's end
        // between buffers, which MixVoice relies on when it indexes the samples.
        std::uint64_t position = 0;
        std::uint64_t step = 0;
        std::int32_t gainLeft = 0;
        std::int32_t gainRight = 0;
    };

    static std::int32_t Gain(F32 value) { return static_cast<std::int32_t>(std::lround(value * 32768)); }

    template <int Channels> static void MixVoice(Voice& voice, std::vector<std::int32_t>& sums)
    {
        const std::int16_t* samples = voice.samples.data();
        const std::uint64_t loopLength = static_cast<std::uint64_t>(voice.frames - voice.loopStart) << 32;
        const std::uint64_t end = static_cast<std::uint64_t>(voice.frames) << 32;
        for (std::size_t k = 0; k < sums.size(); k += 2) {
            const std::size_t frame = static_cast<std::size_t>(voice.position >> 32);
            // The last frame blends into the loop start, the frame that is played after it.
            const std::size_t next = frame + 1 < voice.frames ? frame + 1 : voice.loopStart;
            // The top 15 bits of the fraction, so half a frame gives 16384. With 15 bits the
            // product below still fits: 65535 * 32767 is just under the signed 32-bit limit.
            const std::int32_t fraction = static_cast<std::int32_t>((voice.position >> 17) & 0x7FFF);
            for (int c = 0; c < 2; ++c) {
                const std::int32_t a = samples[Channels * frame + (Channels == 1 ? 0 : c)];
                const std::int32_t b = samples[Channels * next + (Channels == 1 ? 0 : c)];
                const std::int32_t value = a + (((b - a) * fraction) >> 15);
                sums[k + c] += (value * (c == 0 ? voice.gainLeft : voice.gainRight)) >> 15;
            }
            voice.position += voice.step;
            // Subtracting the loop length keeps the fraction across the wrap. One subtraction is
            // enough because the largest step is two frames and the loops are thousands of frames
            // long.
            if (voice.position >= end)
                voice.position -= loopLength;
        }
    }

    std::vector<Voice> voices_;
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
    // Seconds of audio mixed per CPU second: an iteration of 30 ms shows 2000.
    state.counters["audio_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Mix32VoicesSixtySeconds)->Unit(benchmark::kMillisecond);

// CPU seconds to mix the sixty seconds of one scene.
template <typename Scene> double SecondsToMix(Scene& scene)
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
    // The ratio does not use the benchmark results above; it times this scene and the plain mixer
    // through SecondsToMix. Both are built before the timing, so loading and sample generation
    // stay out of it.
    MixScene scene;
    PlainMix plain;
    return PrintRatio("mss_mix_vs_plain_mix",
                      InterleavedRatio([&scene] { return SecondsToMix(scene); }, [&plain] { return SecondsToMix(plain); },
                                       RatioRounds{}.count),
                      "<= 0.45");
}
