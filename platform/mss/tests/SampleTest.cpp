/*
 * Exercises sample playback through the AIL calls: loops, stop and resume, rates, gains, seeking,
 * decoding and resetting. Most tests load a short ramp whose values identify the source frame,
 * pull an exact number of output frames and compare what was heard. Pulling one frame short of the
 * expected length and then the last one pins down the moment at which the status turns from
 * SMP_PLAYING to SMP_DONE. The parameterized suites keep their expected output in tables beside
 * the inputs.
 */
#include "platform/mss/tests/MssFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

constexpr int kFrames = 100;

// Frame values of a mono ramp fixture: 1000 + 10 x frame.
std::vector<std::int16_t> RampFrames(const std::vector<int>& frames)
{
    std::vector<std::int16_t> values;
    for (int frame : frames)
        values.push_back(static_cast<std::int16_t>(1000 + 10 * frame));
    return values;
}

// The end is exclusive, so Range(20, 60) gives the 40 frames from 20 to 59.
std::vector<int> Range(int first, int end)
{
    std::vector<int> frames(static_cast<std::size_t>(end - first));
    std::iota(frames.begin(), frames.end(), first);
    return frames;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// At 16 bits mono a frame takes two bytes, which makes 200 bytes of data. The rate changes how
// fast the ramp plays, not its values.
std::vector<std::uint8_t> MonoRamp(int rate = 22050)
{
    return MakePcmWav({1, rate, 16}, MakeRamp(kFrames, 1, 1000, 10));
}

} // namespace

struct LoopCase {
    const char* name;
    int loopCount;
    // Loop offsets are bytes of sample data, so 40 and 120 are frames 20 and 60 of the ramp. An
    // end of -1 stands for the end of the data.
    S32 loopStartByte;
    S32 loopEndByte;
    std::vector<int> frames; // the source frames heard, in order
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleLoopTest : public MssTest, public ::testing::WithParamInterface<LoopCase> {};

// The first pull stops one frame early and must leave the sample playing. The second takes the
// final frame and two more, so it shows the change to SMP_DONE and the silence after it. Elements
// 0, 2 and 4 of rest are the left values of its three frames.
TEST_P(SampleLoopTest, PlaysExactlyThePassesOfItsLoop)
{
    const LoopCase& c = GetParam();
    HSAMPLE sample = LoadSample(MonoRamp());
    AIL_set_sample_loop_count(sample, c.loopCount);
    AIL_set_sample_loop_block(sample, c.loopStartByte, c.loopEndByte);
    AIL_start_sample(sample);

    const int heard = static_cast<int>(c.frames.size());
    const std::vector<std::int16_t> body = Pull(heard - 1);
    EXPECT_EQ(AIL_sample_status(sample), SMP_PLAYING);
    std::vector<std::int16_t> rest = Pull(3);
    EXPECT_EQ(AIL_sample_status(sample), SMP_DONE);

    std::vector<std::int16_t> left = Left(body);
    left.push_back(rest[0]);
    EXPECT_EQ(left, RampFrames(c.frames));
    EXPECT_EQ(rest[2], 0) << "silence after the last pass";
    EXPECT_EQ(rest[4], 0);
}

// In block_three_times the first pass plays frames 0 to 59, the second 20 to 59 and the last 20 to
// 99, or 180 in all: the lead-in is heard once and the tail only in the last pass. A block whose
// end lies before its start is ignored and the whole sample repeats.
INSTANTIATE_TEST_SUITE_P(Loops, SampleLoopTest,
    ::testing::Values(LoopCase{"once", 1, 0, -1, Range(0, kFrames)},
        LoopCase{"three_times", 3, 0, -1, Join({Range(0, 100), Range(0, 100), Range(0, 100)})},
        LoopCase{"block_three_times", 3, 40, 120, Join({Range(0, 60), Range(20, 60), Range(20, 100)})},
        LoopCase{"block_to_the_end", 2, 100, -1, Join({Range(0, 100), Range(50, 100)})},
        LoopCase{"block_end_before_start_loops_all", 2, 120, 40, Join({Range(0, 100), Range(0, 100)})}),
    [](const auto& info) { return std::string(info.param.name); });

// After 530 frames the sample is 30 frames into its sixth pass. Setting the count to 1 must
// neither cut that pass nor add another, so exactly 70 frames remain: 69 still playing, then the
// one that finishes it.
TEST_F(MssTest, EndlessLoopEndsAfterTheCurrentPassWhenTheCountBecomesOne)
{
    HSAMPLE sample = LoadSample(MonoRamp());
    AIL_set_sample_loop_count(sample, 0);
    AIL_start_sample(sample);
    Pull(kFrames * 5 + 30);
    EXPECT_EQ(AIL_sample_status(sample), SMP_PLAYING);

    AIL_set_sample_loop_count(sample, 1);
    Pull(kFrames - 31);
    EXPECT_EQ(AIL_sample_status(sample), SMP_PLAYING);
    Pull(1);
    EXPECT_EQ(AIL_sample_status(sample), SMP_DONE);
}

// Starting a stopped sample continues at frame 30 instead of rewinding, and resuming does the same
// from frame 35. The ten silent frames pulled in between must not move the position.
TEST_F(MssTest, StopKeepsThePositionForStartAndResume)
{
    HSAMPLE sample = LoadSample(MonoRamp());
    AIL_start_sample(sample);
    Pull(30);
    AIL_stop_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), SMP_STOPPED);
    EXPECT_EQ(Pull(10), std::vector<std::int16_t>(20, 0));

    AIL_start_sample(sample);
    EXPECT_EQ(Left(Pull(5)), RampFrames(Range(30, 35)));

    AIL_stop_sample(sample);
    AIL_resume_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), SMP_PLAYING);
    EXPECT_EQ(Left(Pull(5)), RampFrames(Range(35, 40)));
}

// A loaded sample that has not been started reports SMP_DONE, not SMP_STOPPED, which is why resume
// leaves it alone.
TEST_F(MssTest, ResumeDoesNotStartASampleThatWasNeverStarted)
{
    HSAMPLE sample = LoadSample(MonoRamp());
    AIL_resume_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), SMP_DONE);
    EXPECT_EQ(Pull(4), std::vector<std::int16_t>(8, 0));
}

// Unlike a stopped sample, one that has played to its end rewinds when it is started again.
TEST_F(MssTest, AFinishedSampleStartsAgainFromTheBeginning)
{
    HSAMPLE sample = LoadSample(MonoRamp());
    AIL_start_sample(sample);
    Pull(kFrames + 10);
    ASSERT_EQ(AIL_sample_status(sample), SMP_DONE);
    AIL_start_sample(sample);
    EXPECT_EQ(Left(Pull(3)), RampFrames(Range(0, 3)));
}

struct RateCase {
    const char* name;
    int fileRate;
    S32 playbackRate; // 0 keeps the file's rate
    // Output frames until the sample is done: the 100 source frames divided by the step, rounded
    // up. At 16537 that is 100 / 0.74998, or 134.
    int outputFrames;
    std::vector<std::int16_t> firstFrames;
    std::int16_t lastFrame;
};

void PrintTo(const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleRateTest : public MssTest, public ::testing::WithParamInterface<RateCase> {};

// The file's own rate and an explicit playback rate lead to the same step, so the two 11025 cases
// expect equal output.
TEST_P(SampleRateTest, RateSetsTheStepWithLinearInterpolation)
{
    const RateCase& c = GetParam();
    HSAMPLE sample = LoadSample(MonoRamp(c.fileRate));
    if (c.playbackRate)
        AIL_set_sample_playback_rate(sample, c.playbackRate);
    AIL_start_sample(sample);
    const std::vector<std::int16_t> out = Left(Pull(c.outputFrames - 1));
    EXPECT_EQ(AIL_sample_status(sample), SMP_PLAYING);
    const std::vector<std::int16_t> last = Left(Pull(1));
    EXPECT_EQ(AIL_sample_status(sample), SMP_DONE);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 4), c.firstFrames);
    EXPECT_EQ(last[0], c.lastFrame);
}

// At 16537 the first positions are 0, 0.75, 1.5 and 2.25 less a little, so interpolation rounds
// down to 1000, 1007, 1014 and 1022. At 44100 every second frame is heard and the last one is
// frame 98, with the value 1980.
INSTANTIATE_TEST_SUITE_P(Rates, SampleRateTest,
    // The last frame of a pass holds its value rather than fading to silence.
    ::testing::Values(RateCase{"file_at_11025", 11025, 0, 2 * kFrames, {1000, 1005, 1010, 1015}, 1990},
        RateCase{"played_at_11025", 22050, 11025, 2 * kFrames, {1000, 1005, 1010, 1015}, 1990},
        RateCase{"file_at_22050", 22050, 0, kFrames, {1000, 1010, 1020, 1030}, 1990},
        RateCase{"played_at_44100", 22050, 44100, kFrames / 2, {1000, 1020, 1040, 1060}, 1980},
        RateCase{"played_at_16537", 22050, 16537, 134, {1000, 1007, 1014, 1022}, 1990}),
    [](const auto& info) { return std::string(info.param.name); });

struct GainCase {
    const char* name;
    F32 volume;
    F32 pan;
    std::int16_t left;
    std::int16_t right;
};

void PrintTo(const GainCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleGainTest : public MssTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(SampleGainTest, VolumeAndPanScaleTheTwoChannels)
{
    const GainCase& c = GetParam();
    // Constant frames keep interpolation out of the result, leaving the gains alone to decide the
    // two values.
    HSAMPLE sample = LoadSample(MakePcmWav({1, 22050, 16}, std::vector<std::int16_t>(10, 20000)));
    AIL_set_sample_volume_pan(sample, c.volume, c.pan);
    AIL_start_sample(sample);
    const std::vector<std::int16_t> out = Pull(1);
    EXPECT_EQ(out[0], c.left);
    EXPECT_EQ(out[1], c.right);
}

// Both sides have full gain at the centre, and panning lowers only the far side, linearly: a pan
// of 0.75 leaves the left at half, 10000. Volume 2.0 is taken as 1.0 and pan -1.0 as 0.0.
INSTANTIATE_TEST_SUITE_P(Gains, SampleGainTest,
    ::testing::Values(GainCase{"centre", 1.0f, 0.5f, 20000, 20000}, GainCase{"pan_left", 1.0f, 0.0f, 20000, 0},
        GainCase{"pan_right", 1.0f, 1.0f, 0, 20000}, GainCase{"quarter_right", 1.0f, 0.75f, 10000, 20000},
        GainCase{"half_volume", 0.5f, 0.5f, 10000, 10000}, GainCase{"volume_0", 0.0f, 0.5f, 0, 0},
        GainCase{"out_of_range_clamped", 2.0f, -1.0f, 20000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The right channel holds the negated left, so the expected -5000 shows that panning silences the
// left side without folding it into the right.
TEST_F(MssTest, PanSilencesOneChannelOfAStereoSample)
{
    HSAMPLE sample = LoadSample(MakePcmWav({2, 22050, 16}, MakeRamp(10, 2, 5000, 0, true)));
    AIL_set_sample_volume_pan(sample, 1.0f, 1.0f);
    AIL_start_sample(sample);
    EXPECT_EQ(Pull(2), (std::vector<std::int16_t>{0, -5000, 0, -5000}));
}

// Two voices at 30000 sum to 60000 and clamp to 32767, while 100 and 100 give 200, so the limit
// applies to the sum and not to each voice.
TEST_F(MssTest, VoicesAddAndSaturate)
{
    const auto loud = MakePcmWav({1, 22050, 16}, std::vector<std::int16_t>{30000, -30000, 100});
    for (int i = 0; i < 2; ++i)
        AIL_start_sample(LoadSample(loud));
    EXPECT_EQ(Left(Pull(3)), (std::vector<std::int16_t>{32767, -32768, 200}));
}

TEST_F(MssTest, MillisecondPositionsAreOnTheFilesTimeLine)
{
    // Each frame's value is its own number and the file lasts one second, so an output value reads
    // directly as a source position.
    HSAMPLE sample = LoadSample(MakePcmWav({1, 11025, 16}, MakeRamp(11025, 1, 0, 1)));
    S32 total = -1;
    S32 current = -1;
    AIL_sample_ms_position(sample, &total, &current);
    EXPECT_EQ(total, 1000);
    EXPECT_EQ(current, 0);

    // 500 ms is frame 5512.5, cut down to 5512. The 2206 output frames pulled next cover 1103
    // source frames at half a frame each, reaching frame 6615, which is exactly 600 ms.
    AIL_set_sample_ms_position(sample, 500);
    AIL_start_sample(sample);
    EXPECT_EQ(Left(Pull(1))[0], 5512) << "start plays from the position set before it";
    Pull(2206 - 1); // 1103 frames of the 11025 Hz file: 100 ms
    AIL_sample_ms_position(sample, nullptr, &current);
    EXPECT_EQ(current, 600);

    AIL_set_sample_ms_position(sample, 5000);
    Pull(1);
    EXPECT_EQ(AIL_sample_status(sample), SMP_DONE) << "a position past the end finishes the sample";
}

// The sample values are multiples of 256, which survive the 8-bit format exactly. The mono sample
// ends with its third frame, so it adds nothing to the stereo pull.
TEST_F(MssTest, EightBitAndStereoImagesDecode)
{
    HSAMPLE mono8 = LoadSample(MakePcmWav({1, 22050, 8}, std::vector<std::int16_t>{-32768, 256, 32512}));
    AIL_start_sample(mono8);
    EXPECT_EQ(Left(Pull(3)), (std::vector<std::int16_t>{-32768, 256, 32512}));

    HSAMPLE stereo8 = LoadSample(MakePcmWav({2, 22050, 8}, std::vector<std::int16_t>{512, -512}));
    AIL_start_sample(stereo8);
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{512, -512}));
}

TEST_F(MssTest, ImaAdpcmImagesDecodeCloseToTheirSource)
{
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::vector<std::int16_t> source;
        for (int frame = 0; frame < 4000; ++frame)
            for (int channel = 0; channel < channels; ++channel)
                source.push_back(static_cast<std::int16_t>(8000 * std::sin(frame * 0.03 + channel)));
        HSAMPLE sample = LoadSample(MakeImaAdpcmWav(channels, 22050, source));
        AIL_set_sample_volume_pan(sample, 1.0f, channels == 1 ? 0.0f : 0.5f);
        AIL_start_sample(sample);
        const std::vector<std::int16_t> out = Pull(5000); // the last block is padded
        double squares = 0;
        for (int frame = 0; frame < 4000; ++frame)
            for (int channel = 0; channel < channels; ++channel) {
                const int error = out[static_cast<std::size_t>(2 * frame + channel)]
                    - source[static_cast<std::size_t>(frame * channels + channel)];
                squares += error * error;
            }
        // ADPCM is lossy, so the test bounds the root mean square error, at 100 for a wave of
        // amplitude 8000, instead of comparing values.
        EXPECT_LT(std::sqrt(squares / (4000 * channels)), 100.0);
        EXPECT_EQ(AIL_sample_status(sample), SMP_DONE);
        AIL_release_sample_handle(sample);
    }
}

// The levels and the cut-off read back exactly as set, yet the ramp comes out unchanged: they are
// stored and have no effect on the sound.
TEST_F(MssTest, ReverbLevelsAndCutOffAreKeptAndNeutral)
{
    HSAMPLE sample = LoadSample(MonoRamp());
    AIL_set_sample_reverb_levels(sample, 0.3f, 0.6f);
    AIL_set_sample_low_pass_cut_off(sample, 0.2f);
    EXPECT_EQ(AIL_set_sample_processor(sample, SP_FILTER, 0), 0u);
    F32 dry = 0;
    F32 wet = 0;
    AIL_sample_reverb_levels(sample, &dry, &wet);
    EXPECT_EQ(dry, 0.3f);
    EXPECT_EQ(wet, 0.6f);
    EXPECT_EQ(AIL_sample_low_pass_cut_off(sample), 0.2f);
    AIL_start_sample(sample);
    EXPECT_EQ(Left(Pull(4)), RampFrames(Range(0, 4)));
}

// Starting without a file leaves the sample done. After reloading, 1000 on both sides shows that
// the zero volume and left pan were forgotten too. The file is set directly because LoadSample
// would allocate another handle.
TEST_F(MssTest, InitSampleForgetsTheFileAndTheControls)
{
    HSAMPLE sample = LoadSample(MonoRamp());
    AIL_set_sample_volume_pan(sample, 0.0f, 0.0f);
    AIL_init_sample(sample);
    AIL_start_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), SMP_DONE);
    ASSERT_EQ(AIL_set_sample_file(sample, MonoRamp().data(), 0), 1);
    AIL_start_sample(sample);
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{1000, 1000}));
}

// A mono block starts with a 4-byte header that holds one sample, and each further byte holds two.
// A block of 512 bytes would thus give 1017 samples, the 3000 frames would be padded to 3051, and
// the loop offset of 768 bytes would mean frame 1525. The total is one full pass plus one from the
// loop start.
TEST_F(MssTest, AdpcmLoopOffsetsCountCompressedBytes)
{
    const std::vector<std::uint8_t> image = MakeImaAdpcmWav(1, 22050, MakeRamp(3000, 1, 0, 3));
    // Bytes 32 and 33 of the WAV header hold the block size, low byte first.
    const int blockAlign = image[32] | image[33] << 8;
    const int samplesPerBlock = (blockAlign - 4) * 2 + 1;
    const int frames = (3000 + samplesPerBlock - 1) / samplesPerBlock * samplesPerBlock; // padded blocks
    HSAMPLE sample = LoadSample(image);
    AIL_set_sample_loop_count(sample, 2);
    AIL_set_sample_loop_block(sample, blockAlign + blockAlign / 2, -1); // half-way into the second block
    AIL_start_sample(sample);
    const int loopStart = samplesPerBlock + samplesPerBlock / 2;
    Pull(2 * frames - loopStart - 1);
    EXPECT_EQ(AIL_sample_status(sample), SMP_PLAYING);
    Pull(1);
    EXPECT_EQ(AIL_sample_status(sample), SMP_DONE);
}
