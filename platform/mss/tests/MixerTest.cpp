/*
 * Checks voice mixing and the final 16-bit saturation against plain reference code. PlainMix is a
 * slow model working on its own copy of the MixVoice; each case runs it and MixVoiceInto over
 * equal buffers in pulls of uneven length, then compares sums and voice state. MorePasses and
 * EndPass hold the model's loop rules. In the stream cases the voice reads through a WavDecoder,
 * while the model reads the same image decoded in one go.
 */
#include "platform/mss/Mixer.h"
#include "platform/mss/WavDecoder.h"
#include "testing/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kOutputRate = 22050;

// Steps and positions are 32.32 fixed point, whole source frames above the fraction. A rate of
// 11025 gives 1 << 31, half a frame per output frame. The rate is widened first because the shift
// would overflow an int.
std::uint64_t StepOf(int rate)
{
    return (static_cast<std::uint64_t>(rate) << 32) / kOutputRate;
}

// A loop count of 0 repeats without end. With a count of 3, passesDone values of 0 and 1 leave
// another pass to come and 2 marks the last.
bool MorePasses(const MixVoice& voice)
{
    return voice.loopCount == 0 || voice.passesDone + 1 < voice.loopCount;
}

void EndPass(MixVoice& voice, std::int64_t end)
{
    if (!MorePasses(voice)) {
        voice.playing = false;
        voice.position = 0;
        voice.passesDone = 0;
        return;
    }
    // Subtracting the pass length instead of assigning loopStart keeps the fraction and any
    // overshoot: in a loop from 300 to 1700, position 1700.25 becomes 300.25.
    voice.position -= static_cast<std::uint64_t>(end - voice.loopStart) << 32;
    if (voice.loopCount != 0)
        ++voice.passesDone;
}

// The mix of one voice written out frame by frame from all its decoded
// samples: each output frame interpolates between its source frame and the
// next one of its pass (the loop start after a pass's last frame when
// another pass follows, else the frame itself).
void PlainMix(MixVoice& voice, const std::vector<std::int16_t>& samples, std::span<std::int32_t> mix)
{
    // An empty loop has to stop here, since a pass of length zero would never bring the position
    // back below its end.
    if (voice.frames <= 0 || voice.loopEnd <= voice.loopStart) {
        voice.playing = false;
        voice.position = 0;
        voice.passesDone = 0;
    }
    std::size_t k = 0;
    while (voice.playing && k < mix.size() / 2) {
        const std::int64_t frame = static_cast<std::int64_t>(voice.position >> 32);
        // A pass stops at loopEnd only while another follows. The last pass, or one that begins
        // beyond loopEnd, runs to the final frame.
        const std::int64_t end = MorePasses(voice) && frame < voice.loopEnd ? voice.loopEnd : voice.frames;
        if (frame >= end) {
            EndPass(voice, end);
            continue;
        }
        const std::int64_t next = frame + 1 < end ? frame + 1 : MorePasses(voice) ? voice.loopStart : frame;
        // The top 15 bits of the fraction weigh the two frames. The largest difference, 65535,
        // times 32767 is 2147385345, which still fits a signed 32-bit product.
        const std::int32_t fraction = static_cast<std::int32_t>((voice.position >> 17) & 0x7FFF);
        for (int side = 0; side < 2; ++side) {
            const int channel = std::min(side, voice.channels - 1);
            const std::int32_t a = samples[static_cast<std::size_t>(frame * voice.channels + channel)];
            const std::int32_t b = samples[static_cast<std::size_t>(next * voice.channels + channel)];
            const std::int32_t value = a + (((b - a) * fraction) >> 15);
            mix[2 * k + side] += (value * (side == 0 ? voice.gainLeft : voice.gainRight)) >> 15;
        }
        ++k;
        voice.position += voice.step;
        // Wrapping right after the step leaves the state ready for comparison when the buffer ends
        // here. One step may cross several passes: about 8.7 frames in a loop from 5 to 9 crosses
        // two or three. The break is needed because the last pass has another end, which the outer
        // loop works out afresh.
        while (voice.playing && static_cast<std::int64_t>(voice.position >> 32) >= end) {
            EndPass(voice, end);
            if (!MorePasses(voice))
                break;
        }
    }
}

// Full-range noise with runs of the extreme values, where the products of
// the interpolation and the gains are largest.
std::vector<std::int16_t> Noise(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int pick = value(random);
        // The first six of each 64 samples alternate between the extremes, so neighbouring mono
        // frames there differ by the full 65535.
        samples[i] = static_cast<std::int16_t>(i % 64 < 6 ? (i % 2 ? 32767 : -32768) : pick);
    }
    return samples;
}

// Samples hands the voice a window of decoded samples; the two stream kinds make it read through a
// decoder.
enum class Source { Samples, PcmStream, AdpcmStream };

struct MixCase {
    const char* name;
    Source source;
    int channels;
    std::int64_t frames;
    // Loop bounds count frames, and the end is exclusive.
    std::int64_t loopStart;
    std::int64_t loopEnd; // -1: the last frame
    int loopCount;
    std::uint64_t step;
    std::int32_t gainLeft;
    std::int32_t gainRight;
    std::uint64_t position;
    int outputFrames;
};

void PrintTo(const MixCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr std::uint64_t kFrame = std::uint64_t{1} << 32;

// mono_odd_step advances two frames less the smallest fraction, so the fraction shrinks by one
// unit per output frame. mono_once_then_silent uses up its 301 frames after 402 of 1000 outputs,
// and the rest must stay untouched.
const MixCase kMixCases[] = {
    {"mono_unit_step", Source::Samples, 1, 3000, 0, -1, 0, kUnitStep, kUnityGain, kUnityGain, 0, 7000},
    {"stereo_unit_step", Source::Samples, 2, 3000, 0, -1, 0, kUnitStep, kUnityGain, kUnityGain, 0, 7000},
    {"mono_half_rate_block_loop", Source::Samples, 1, 2000, 300, 1700, 3, StepOf(11025), 20000, 9000, 0, 9000},
    {"stereo_double_rate_block_loop", Source::Samples, 2, 2001, 1, 1999, 0, StepOf(44100), 32767, 1, 0, 5000},
    {"mono_24000_from_a_fraction", Source::Samples, 1, 1500, 0, -1, 0, StepOf(24000), 12345, kUnityGain,
        7 * kFrame + 0x9ABCDEF0u, 5000},
    {"stereo_19000_from_a_fraction", Source::Samples, 2, 1500, 700, -1, 2, StepOf(19000), kUnityGain, 0,
        2 * kFrame + 0xFFFFFFFFu, 5000},
    {"mono_odd_step", Source::Samples, 1, 999, 0, -1, 0, kFrame + 0xFFFFFFFFu, 16385, 16383, 0, 3000},
    {"stereo_9000", Source::Samples, 2, 777, 0, -1, 0, StepOf(9000), kUnityGain, 32000, 0, 3000},
    {"mono_loop_of_one_frame", Source::Samples, 1, 50, 20, 21, 0, StepOf(19000), kUnityGain, kUnityGain, 0, 500},
    {"stereo_step_longer_than_the_loop", Source::Samples, 2, 200, 5, 9, 40, StepOf(192000), kUnityGain,
        kUnityGain, 0, 600},
    {"mono_tiny_step", Source::Samples, 1, 6, 0, -1, 0, StepOf(1), kUnityGain, 3, kFrame / 3, 3000},
    {"mono_once_then_silent", Source::Samples, 1, 301, 0, -1, 1, StepOf(16537), kUnityGain, kUnityGain, 0, 1000},
    {"stereo_three_frames_twice", Source::Samples, 2, 3, 0, -1, 2, StepOf(8000), kUnityGain, kUnityGain, 0, 40},
    {"mono_pcm_stream_across_windows", Source::PcmStream, 1, 9000, 4000, 8999, 0, StepOf(24000), kUnityGain,
        25000, 0, 20000},
    {"stereo_pcm_stream_across_windows", Source::PcmStream, 2, 9000, 100, -1, 0, StepOf(44100), 30000,
        kUnityGain, 0, 20000},
    {"mono_adpcm_stream", Source::AdpcmStream, 1, 6000, 2500, -1, 0, StepOf(22050), kUnityGain, kUnityGain,
        0, 12000},
    {"stereo_adpcm_stream_odd_rate", Source::AdpcmStream, 2, 6000, 1017, 5000, 3, StepOf(32000), 17000,
        kUnityGain, kFrame / 2, 12000},
};

// Output buffers of many lengths, so that runs start and end at every
// offset of a group of frames.
constexpr int kPullSizes[] = {1, 1024, 3, 7, 1000, 2, 4096, 5, 13, 1024, 6, 513};

class MixVoiceTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixVoiceTest, MatchesThePlainMixFrameByFrame)
{
    const MixCase& c = GetParam();
    const std::vector<std::int16_t> source = Noise(static_cast<std::size_t>(c.frames * c.channels), 7);
    std::vector<std::int16_t> samples = source;
    std::unique_ptr<WavDecoder> decoder;
    std::vector<std::uint8_t> image;
    // The model needs the decoded image, not the noise: ADPCM is lossy and pads its last block, so
    // both the values and the frame count come from the decoded data.
    if (c.source != Source::Samples) {
        image = c.source == Source::PcmStream ? MakePcmWav({c.channels, kOutputRate, 16}, source)
                                              : MakeImaAdpcmWav(c.channels, kOutputRate, source);
        WavFormat format;
        std::string error;
        ASSERT_TRUE(DecodeWavImage(image, format, samples, error)) << error;
        decoder = WavDecoder::Open(ByteRange::Memory(image), error);
        ASSERT_NE(decoder, nullptr) << error;
    }
    const std::int64_t frames = static_cast<std::int64_t>(samples.size()) / c.channels;

    MixVoice voice;
    voice.channels = c.channels;
    voice.frames = frames;
    voice.loopStart = c.loopStart;
    voice.loopEnd = c.loopEnd < 0 ? frames : c.loopEnd;
    voice.loopCount = c.loopCount;
    voice.step = c.step;
    voice.gainLeft = c.gainLeft;
    voice.gainRight = c.gainRight;
    voice.position = c.position;
    voice.playing = true;
    // Copied before a decoder or window is attached, because PlainMix takes its samples as an
    // argument.
    MixVoice plain = voice;
    if (decoder)
        voice.decoder = decoder.get();
    else
        voice.window = samples;

    std::mt19937 random(11);
    // Nonzero sums, some beyond 16 bits, show that the mixer adds to the buffer and neither
    // overwrites nor clamps it.
    std::uniform_int_distribution<std::int32_t> earlier(-40000, 40000);
    int done = 0;
    for (std::size_t pull = 0; done < c.outputFrames; ++pull) {
        const int frames = std::min(kPullSizes[pull % std::size(kPullSizes)], c.outputFrames - done);
        std::vector<std::int32_t> expected(static_cast<std::size_t>(2 * frames));
        for (std::int32_t& sum : expected)
            sum = earlier(random); // the voices mixed before this one
        std::vector<std::int32_t> mixed = expected;
        PlainMix(plain, samples, expected);
        MixVoiceInto(voice, mixed);
        ASSERT_EQ(mixed, expected) << "output frames " << done << " to " << done + frames;
        // Comparing the state too catches a position that has drifted by less than the output can
        // show.
        ASSERT_EQ(voice.position, plain.position) << "after output frame " << done + frames;
        ASSERT_EQ(voice.passesDone, plain.passesDone);
        ASSERT_EQ(voice.playing, plain.playing);
        done += frames;
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, MixVoiceTest, ::testing::ValuesIn(kMixCases),
    [](const auto& info) { return std::string(info.param.name); });

// There are 17 values, so each of the three copies sits one place further along in groups of 4, 8
// or 16. Lengths from 0 to 51 then cover the possible remainders of such groups.
TEST(SaturateMixTest, ClampsEverySumToSixteenBitsForEveryLength)
{
    const std::int32_t values[] = {INT_MIN, -65536, -32769, -32768, -32767, -1, 0, 1, 32766, 32767, 32768, 65535,
        INT_MAX, 12345, -23456, 40000, -40000};
    std::vector<std::int32_t> mix;
    for (int i = 0; i < 3; ++i)
        for (std::int32_t value : values)
            mix.push_back(value);
    for (std::size_t length = 0; length <= mix.size(); ++length) {
        SCOPED_TRACE(length);
        const std::span<const std::int32_t> sums(mix.data(), length);
        // The three spare samples hold 777, which none of the clamped sums equals, so a write past
        // the length shows.
        std::vector<std::int16_t> pcm(length + 3, 777);
        SaturateMix(sums, std::span<std::int16_t>(pcm.data(), length));
        for (std::size_t i = 0; i < length; ++i)
            ASSERT_EQ(pcm[i], std::clamp(mix[i], -32768, 32767)) << i;
        EXPECT_EQ(pcm[length], 777) << "nothing written past the output";
    }
}

// The sums run out first, 11 against 30, and then the output does, 9 against 20. Since 50000
// saturates to 32767, counting that value counts the samples written.
TEST(SaturateMixTest, WritesNoMoreThanTheShorterSpan)
{
    const std::vector<std::int32_t> mix(20, 50000);
    std::vector<std::int16_t> pcm(30, 5);
    SaturateMix(std::span<const std::int32_t>(mix.data(), 11), pcm);
    EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 32767), 11);
    EXPECT_EQ(pcm[11], 5);
    std::fill(pcm.begin(), pcm.end(), 5);
    SaturateMix(mix, std::span<std::int16_t>(pcm.data(), 9));
    EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 32767), 9);
    EXPECT_EQ(pcm[9], 5);
}

} // namespace
