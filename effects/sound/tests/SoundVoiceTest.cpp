/*
 * Exercises the voice slots below the manager: how a SoundSource becomes library calls, and in
 * what order. StartVoice puts a sample or stream voice into the source's slot, sends all its
 * values and starts it; UpdateVoice then sends just what MarkChanged has flagged, and ReleaseVoice
 * empties the slot. Sources are built by hand and the clock is passed as an argument, so no
 * manager is involved. The rest covers reading file information, stream names, starting the layer
 * and format conversions.
 */
#include "effects/sound/SoundFileInfo.h"
#include "effects/sound/tests/SoundFixture.h"
#include "foundation/PackFileSystem.h"
#include "testing/PackArchiveWriter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <regex>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// A 2D source on the cached image, as the manager makes it.
class VoiceTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(StartLayer());
        // Starting the layer logs calls of its own, so they are removed and the tests can compare
        // the complete log.
        MssCalls().Clear();
    }

    // Fills and returns the fixture's single source, so a second call overwrites the first. The
    // slot is preset to 0 because no allocation runs here.
    SoundSource& MemorySource(float seconds, std::uint8_t loopCount = 1)
    {
        image = MakeToneWav(seconds);
        source.sampleData = image;
        source.format = DIG_F_MONO_16;
        source.duration = source.playLength = seconds;
        source.rate = source.baseRate = 22050;
        source.volume = 100;
        source.pan = 64;
        source.loopCount = loopCount;
        source.voiceSlot = 0;
        return source;
    }

    std::vector<std::uint8_t> image;
    SoundSource source;
};

TEST_F(VoiceTest, ATwoDimensionalStartLoadsTheImageSendsEveryValueThenStarts)
{
    StartVoice(MemorySource(1.0f), 0.0f);
    const std::string bytes = std::to_string(image.size()) + " bytes";
    // The image has to be loaded before its settings are sent, and the start comes last so that
    // nothing is heard with old values. The loop count and block go out twice, once with the other
    // values and again right before the start. Pan 64 is sent as 64 / 127 = 0.5039.
    EXPECT_THAT(MssCalls().Lines(),
        ElementsAre("AIL_allocate_sample_handle(driver1) = sample1", "AIL_init_sample(sample1)",
            "SetSampleFileImage(sample1, " + bytes + ") = 1", "AIL_set_sample_volume_pan(sample1, 0.5512, 0.5039)",
            "AIL_resume_sample(sample1)", "AIL_set_sample_playback_rate(sample1, 22050)",
            "AIL_set_sample_loop_block(sample1, 0, -1)", "AIL_set_sample_loop_count(sample1, 1)",
            "AIL_set_sample_reverb_levels(sample1, 1, 0)", "AIL_set_sample_low_pass_cut_off(sample1, 1)",
            "AIL_set_sample_loop_count(sample1, 1)", "AIL_set_sample_loop_block(sample1, 0, -1)",
            "AIL_start_sample(sample1)"));
    // A start sends everything, so it also clears the change marks; otherwise the next update
    // would send it all again.
    EXPECT_FALSE(source.IsChanged(kChangedAll));
    ASSERT_NE(GetVoice(0), nullptr);
    EXPECT_EQ(GetVoice(0)->Kind(), kVoiceSample);

    MssCalls().Clear();
    StartVoice(source, 0.0f); // the slot keeps its voice and handle
    EXPECT_EQ(MssCalls().Count("AIL_allocate_sample_handle"), 0u);
    EXPECT_EQ(MssCalls().Count("AIL_start_sample"), 1u);
}

TEST_F(VoiceTest, AMonoSoundAtCentrePanIsEquallyLoudOnBothChannels)
{
    StartVoice(MemorySource(1.0f), 0.0f);
    const std::vector<std::int16_t> frames = Pull(256);
    // Values 200 and 201 are the left and right side of frame 100. The check against 1000 rules
    // out comparing two silent channels.
    const double left = std::abs(frames[200]);
    const double right = std::abs(frames[201]);
    ASSERT_GT(left, 1000.0);
    EXPECT_NEAR(right / left, 1.0, 0.01);
}

// A sound due to start at 10 s whose voice starts at `now`, with the position and the remaining
// passes the library should be given.
struct ResumeCase {
    const char* name;
    float seconds;
    std::uint8_t loopCount;
    float loopStartSeconds;
    int startOffset;
    float now;
    // Whether a position is expected at all; it counts only when the sound starts too.
    bool positioned;
    int milliseconds;
    int loopCountSent;
    bool starts;
};

class VoiceResumeTest : public VoiceTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(VoiceResumeTest, AFiniteSoundContinuesWhereItWouldBe)
{
    const ResumeCase& c = GetParam();
    MemorySource(c.seconds, c.loopCount);
    source.startTime = 10.0f;
    source.startOffset = c.startOffset;
    // The source stores its loop start in bytes: 0.5 s is 11025 frames of 2 bytes, 22050.
    source.loopStart = SoundBytesForDuration(c.loopStartSeconds, 22050, DIG_F_MONO_16);
    StartVoice(source, c.now);

    const std::vector<std::string> positions = MssCalls().Lines({"AIL_set_sample_ms_position"});
    if (c.positioned && c.starts) {
        EXPECT_THAT(positions, ElementsAre("AIL_set_sample_ms_position(sample1, " + std::to_string(c.milliseconds) + ")"));
    } else {
        EXPECT_THAT(positions, IsEmpty());
    }
    EXPECT_EQ(MssCalls().Count("AIL_start_sample"), c.starts ? 1u : 0u);
    if (c.starts) {
        // Looks for one matching call because a start sends the loop count more than once.
        EXPECT_THAT(MssCalls().Lines({"AIL_set_sample_loop_count"}),
            Contains("AIL_set_sample_loop_count(sample1, " + std::to_string(c.loopCountSent) + ")"));
    }
}

// Later passes begin at the loop start, so they are shorter than the first. With 2 s, three passes
// and a start at 0.5 s, 12.5 is 2.5 s in: the first pass took 2 s, and 0.5 s into the second is
// 0.5 + 0.5 = 1000 ms with 2 passes left. At 14.25 the first two took 3.5 s, so 0.5 + 0.75 = 1250
// ms with 1 left. All three last 5 s, so at 16.0 nothing starts. Under a second late, or endless,
// the sound begins at 0.
INSTANTIATE_TEST_SUITE_P(Resumes, VoiceResumeTest,
    ::testing::Values(ResumeCase{"after_2500_ms", 4.0f, 1, 0.0f, 0, 12.5f, true, 2500, 1, true},
        ResumeCase{"plus_its_start_offset", 4.0f, 1, 0.0f, 300, 12.5f, true, 2800, 1, true},
        ResumeCase{"within_the_first_second_from_0", 4.0f, 1, 0.0f, 0, 10.8f, false, 0, 1, true},
        ResumeCase{"endless_loops_from_0", 4.0f, 0, 0.0f, 0, 20.0f, false, 0, 0, true},
        ResumeCase{"second_pass_from_the_loop_start", 2.0f, 3, 0.5f, 0, 12.5f, true, 1000, 2, true},
        ResumeCase{"third_pass", 2.0f, 3, 0.5f, 0, 14.25f, true, 1250, 1, true},
        ResumeCase{"every_pass_over", 2.0f, 3, 0.5f, 0, 16.0f, true, 0, 0, false},
        ResumeCase{"a_one_shot_past_its_end", 2.0f, 1, 0.0f, 0, 13.0f, true, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceTest, RateZeroHoldsTheSoundAndARateResumesIt)
{
    StartVoice(MemorySource(1.0f), 0.0f);
    Pull(100);
    MssCalls().Clear();

    // Rate 0 stops the sample but keeps the voice and its handle, so the position is not lost and
    // a later rate can resume from there.
    source.rate = 0;
    source.MarkChanged(kChangedRate);
    UpdateVoice(source);
    EXPECT_THAT(MssCalls().Lines(), ElementsAre("AIL_stop_sample(sample1)"));
    EXPECT_NE(GetVoice(0), nullptr);
    for (std::int16_t value : Pull(100))
        ASSERT_EQ(value, 0);
    // The held sound did not advance during the second pull: 100 frames are 4.5 ms, cut to 4.
    EXPECT_EQ(GetVoicePosition(source), 4); // 100 frames at 22050 Hz

    MssCalls().Clear();
    source.rate = 11025;
    source.MarkChanged(kChangedRate);
    UpdateVoice(source);
    EXPECT_THAT(MssCalls().Lines(),
        ElementsAre("AIL_resume_sample(sample1)", "AIL_set_sample_playback_rate(sample1, 11025)"));
    EXPECT_NE(Pull(100)[100], 0);
}

TEST_F(VoiceTest, AnUpdateSendsOnlyWhatChanged)
{
    StartVoice(MemorySource(1.0f), 0.0f);
    MssCalls().Clear();
    UpdateVoice(source);
    EXPECT_THAT(MssCalls().Lines(), IsEmpty());

    source.pan = 127;
    source.MarkChanged(kChangedPan);
    UpdateVoice(source);
    source.loopCount = 2;
    source.MarkChanged(kChangedLoop);
    UpdateVoice(source);
    // Volume and pan share one call, so a changed pan sends the unchanged volume again. A changed
    // loop sends the block and then the count.
    EXPECT_THAT(MssCalls().Lines(),
        ElementsAre("AIL_set_sample_volume_pan(sample1, 0.5512, 1)", "AIL_set_sample_loop_block(sample1, 0, -1)",
            "AIL_set_sample_loop_count(sample1, 2)"));
}

// Occlusion, rates and an optional zone, with the values expected in the log. `levels` holds the
// dry level and then the reverb level.
struct EffectsCase {
    const char* name;
    float occlusion;
    std::uint16_t rate;
    std::uint16_t baseRate;
    const char* room; // null: no zone
    int cutOff;
    const char* levels;
    const char* lowPass;
};

class VoiceEffectsTest : public VoiceTest, public ::testing::WithParamInterface<EffectsCase> {};

// The rate turns a cut-off in Hz into a fraction. A held sound has rate 0, so the base rate is
// used, and with both at 0 the result matches 22050.
TEST_P(VoiceEffectsTest, OcclusionAndTheZoneGiveReverbLevelsAndCutOff)
{
    const EffectsCase& c = GetParam();
    MemorySource(1.0f);
    source.occlusion = c.occlusion;
    source.rate = c.rate;
    source.baseRate = c.baseRate;
    if (c.room)
        source.zone = AddObjectReverbZone(c.room, 0.3f, 0.5f, c.cutOff, 1);
    StartVoice(source, 0.0f);
    EXPECT_THAT(MssCalls().Lines({"AIL_set_sample_reverb_levels", "AIL_set_sample_low_pass_cut_off"}),
        ElementsAre(std::string("AIL_set_sample_reverb_levels(sample1, ") + c.levels + ")",
            std::string("AIL_set_sample_low_pass_cut_off(sample1, ") + c.lowPass + ")"));
}

// 1 - (1 - 400 / 22050) x 0.5 = 0.50907
INSTANTIATE_TEST_SUITE_P(Effects, VoiceEffectsTest,
    ::testing::Values(EffectsCase{"none", 0.0f, 22050, 22050, nullptr, -1, "1, 0", "1"},
        EffectsCase{"occlusion_half", 0.5f, 22050, 22050, nullptr, -1, "0.7, 0", "0.5091"},
        EffectsCase{"held_uses_the_base_rate", 0.5f, 0, 22050, nullptr, -1, "0.7, 0", "0.5091"},
        EffectsCase{"held_without_a_base_rate", 0.5f, 0, 0, nullptr, -1, "0.7, 0", "0.5091"},
        EffectsCase{"cave_zone", 0.0f, 22050, 22050, "cave", 11025, "0.5, 0.3", "0.5"},
        EffectsCase{"cave_zone_keeps_the_lower_dry_level", 1.0f, 22050, 22050, "CAVE", -1, "0.4, 0.3", "0.01814"},
        EffectsCase{"unknown_room_gives_no_reverb", 0.0f, 22050, 22050, "CAVES", 5512, "1, 0", "0.25"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceTest, ARefusedImageLeavesTheVoiceIdle)
{
    MemorySource(1.0f);
    image.resize(image.size() - 100); // the headers claim more than the image holds
    // The source has to be given the shortened image again, since it was set up with the full one.
    source.sampleData = image;
    StartVoice(source, 0.0f);
    // After a refused image, updating, stopping and positioning must make no library call, and the
    // position reads -1.
    UpdateVoice(source);
    StopSoundVoice(source);
    SetVoicePosition(source, 100);
    EXPECT_EQ(GetVoicePosition(source), -1);
    EXPECT_THAT(MssCalls().Lines(),
        ElementsAre("AIL_allocate_sample_handle(driver1) = sample1", "AIL_init_sample(sample1)",
            "SetSampleFileImage(sample1, " + std::to_string(image.size()) + " bytes) = 0"));
}

TEST_F(VoiceTest, WithoutAFreeMixerChannelTheVoiceStaysIdle)
{
    // The layer asked for voices + 2 = 6 mixer channels.
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(AIL_allocate_sample_handle(GetDigitalDriver()), nullptr);
    MssCalls().Clear();
    StartVoice(MemorySource(1.0f), 0.0f);
    UpdateVoice(source);
    StopSoundVoice(source);
    // The failed allocation is the only call: without a handle there is nothing to load, update or
    // stop.
    EXPECT_THAT(MssCalls().Lines(), ElementsAre("AIL_allocate_sample_handle(driver1) = null"));
}

TEST_F(VoiceTest, TheSlotGetsTheKindOfVoiceItsSourceNeeds)
{
    WriteWav("long.wav", MakeToneWav(1.0f));
    StartVoice(MemorySource(1.0f), 0.0f);
    SoundSource streamed;
    // A file name without sample data makes this a streamed source. It uses the same slot, so the
    // sample voice there has to be replaced and its handle released.
    streamed.fileName = "long.wav";
    streamed.voiceSlot = 0;
    streamed.loopCount = 1;
    streamed.volume = 100;
    streamed.rate = streamed.baseRate = 22050;
    MssCalls().Clear();
    StartVoice(streamed, 0.0f);
    ASSERT_NE(GetVoice(0), nullptr);
    EXPECT_EQ(GetVoice(0)->Kind(), kVoiceStream);
    EXPECT_EQ(MssCalls().Count("AIL_release_sample_handle"), 1u);
    EXPECT_EQ(MssCalls().Count("AIL_start_stream"), 1u);
    EXPECT_NE(Pull(100)[50], 0);

    ReleaseVoice(streamed);
    EXPECT_EQ(GetVoice(0), nullptr);
    EXPECT_EQ(MssCalls().Count("AIL_close_stream"), 1u);
}

TEST_F(VoiceTest, AStreamResumesWhereItWouldBe)
{
    WriteWav("long.wav", MakeToneWav(4.0f));
    SoundSource streamed;
    streamed.fileName = "long.wav";
    streamed.voiceSlot = 0;
    streamed.loopCount = 1;
    streamed.duration = streamed.playLength = 4.0f;
    streamed.rate = streamed.baseRate = 22050;
    streamed.startTime = 10.0f;
    StartVoice(streamed, 12.5f);
    // The position is set before the start, so the beginning of the file is not heard first.
    EXPECT_THAT(MssCalls().Lines({"AIL_set_stream_ms_position", "AIL_start_stream"}),
        ElementsAre("AIL_set_stream_ms_position(stream1, 2500)", "AIL_start_stream(stream1)"));
    EXPECT_EQ(GetVoicePosition(streamed), 2500);
}

TEST_F(VoiceTest, AStreamWhoseFileIsMissingDoesNotPlay)
{
    SoundSource streamed;
    streamed.fileName = "missing.wav";
    streamed.voiceSlot = 1;
    StartVoice(streamed, 0.0f);
    UpdateVoice(streamed);
    // A missing file is noticed before the library is asked to open a stream, so the log stays
    // empty.
    EXPECT_THAT(MssCalls().Lines(), IsEmpty());
    EXPECT_EQ(GetVoicePosition(streamed), -1);
}

TEST_F(VoiceTest, SlotsOutsideTheTableHaveNoVoice)
{
    MemorySource(1.0f);
    // The layer has four voices in slots 0 to 3, so these are the values just outside both ends.
    for (int slot : {-1, 4}) {
        source.voiceSlot = slot;
        StartVoice(source, 0.0f);
        EXPECT_EQ(GetVoicePosition(source), -1);
    }
    EXPECT_THAT(MssCalls().Lines(), IsEmpty());
}

TEST_F(VoiceTest, FileInfoOpensTheFileUnderItsRawHandleName)
{
    const auto wav = MakeToneWav(2.0f, 2, 11025);
    WriteWav("Tone.wav", wav);
    float duration = 0.0f;
    std::uint32_t rate = 0;
    std::uint32_t format = 0;
    GetSoundFileInfo("tone.wav", &duration, &rate, &format);
    EXPECT_FLOAT_EQ(duration, 2.0f);
    EXPECT_EQ(rate, 11025u);
    EXPECT_EQ(format, std::uint32_t{DIG_F_STEREO_16});
    const std::vector<std::string> opens = MssCalls().Lines({"AIL_open_stream"});
    ASSERT_EQ(opens.size(), 1u);
    // The stream name is four backslashes, a file handle number, a comma, the size in bytes and
    // the extension. The handle differs from run to run, hence a pattern instead of a fixed
    // string.
    const std::regex name(R"(AIL_open_stream\(driver1, "\\\\\\\\\d+,)" + std::to_string(wav.size())
        + R"(\.wav", 0\) = stream1)");
    EXPECT_TRUE(std::regex_match(opens[0], name)) << opens[0];
    EXPECT_EQ(MssCalls().Count("AIL_close_stream"), 1u);
}

TEST_F(VoiceTest, FileInfoReadsAFileInsideAMountedPack)
{
    const auto wav = MakeToneWav(0.5f);
    WriteFileBytes("sounds.pak", MakePackArchive({{"sounds\\hit.wav", std::string(wav.begin(), wav.end())}}));
    ASSERT_GE(MountPack("sounds.pak", 0), 0);
    float duration = 0.0f;
    GetSoundFileInfo("sounds\\hit.wav", &duration, nullptr, nullptr);
    // The fixture does not unmount packs, so the test has to do it before its folder goes away.
    UnmountAllPacks();
    EXPECT_FLOAT_EQ(duration, 0.5f);
    // The name carries the size of the packed file, not that of the whole archive.
    EXPECT_THAT(MssCalls().Lines({"AIL_open_stream"}),
        ElementsAre(HasSubstr("," + std::to_string(wav.size()) + ".wav\"")));
}

TEST(MilesStreamNameTest, EndsWithTheLastFourCharactersOfTheName)
{
    EXPECT_EQ(MilesStreamName(7, 1234, "Sounds\\a.wav"), "\\\\\\\\7,1234.wav");
    // A name shorter than four characters is added whole, and an empty one adds nothing.
    EXPECT_EQ(MilesStreamName(12, 0, "ab"), "\\\\\\\\12,0ab");
    EXPECT_EQ(MilesStreamName(3, 5, ""), "\\\\\\\\3,5");
}

TEST_F(SoundTest, ARefusedOutputFormatLeavesTheLayerStopped)
{
    WriteWav("a.wav", MakeToneWav(1.0f));
    WAVEFORMATEX mono = StereoOutputFormat(22050);
    mono.nChannels = 1;
    EXPECT_FALSE(StartMiles(nullptr, 0, {3, &mono, 4}));
    EXPECT_FALSE(IsSoundLayerStarted());
    EXPECT_EQ(GetVoiceCount(), 0);
    float duration = 5.0f;
    GetSoundFileInfo("a.wav", &duration, nullptr, nullptr);
    // The result is set to 0 even though the layer is stopped, so a caller does not keep an old
    // value.
    EXPECT_EQ(duration, 0.0f);

    SoundSource source;
    source.fileName = "a.wav";
    source.voiceSlot = 0;
    StartVoice(source, 0.0f);
    // A stopped layer has no slots, so slot 0 is out of range and the file is not opened.
    EXPECT_EQ(GetVoice(0), nullptr);
    EXPECT_EQ(MssCalls().Count("AIL_open_stream"), 0u);
}

TEST_F(SoundTest, StartMilesAsksForTwoMoreMixerChannelsThanVoices)
{
    ASSERT_TRUE(StartLayer(5));
    EXPECT_EQ(GetVoiceCount(), 5);
    // Five voices plus two gives the 7 in the preference call.
    EXPECT_THAT(MssCalls().Lines({"AIL_set_redist_directory", "AIL_set_preference"}),
        ElementsAre("AIL_set_redist_directory(\"redist\")", "AIL_set_preference(1, 7) = 64"));
    // A negative room is sent as room 0.
    SetMasterRoom(-1);
    SetMasterRoom(8);
    EXPECT_THAT(MssCalls().Lines({"AIL_set_digital_master_room_type"}),
        ElementsAre("AIL_set_digital_master_room_type(driver1, 0)", "AIL_set_digital_master_room_type(driver1, 8)"));
    SetUse3D(true); // no provider: nothing opens
    EXPECT_FALSE(IsUsing3D());
    EXPECT_EQ(MssCalls().Count("AIL_open_3D_provider"), 0u);
}

TEST(SoundFormatTest, BytesPerFrameAndMilesFormats)
{
    struct Case {
        std::uint32_t format;
        int bytes;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 2}, Case{3, 4}, Case{5, 1}, Case{7, 1}})
        EXPECT_EQ(BytesPerSampleFrame(c.format), c.bytes) << c.format;
    EXPECT_EQ(SoundBytesForDuration(0.5f, 22050, DIG_F_STEREO_16), 11025 * 4);
    // The frame count is cut to a whole number before it is multiplied, so the offset cannot fall
    // inside a frame: 1102.5 becomes 1102 frames and 2204 bytes, not 2205.
    EXPECT_EQ(SoundBytesForDuration(0.1f, 11025, DIG_F_MONO_16), 1102 * 2);

    struct Wave {
        WORD tag;
        WORD channels;
        WORD bits;
        std::uint32_t miles;
    };
    // In these codes 1 stands for 16 bits, 2 for stereo and 4 for ADPCM. ADPCM also carries the
    // 16-bit flag although its samples have 4 bits, so mono is 4 + 1 = 5 and stereo 4 + 2 + 1 = 7.
    for (const Wave w : {Wave{WAVE_FORMAT_PCM, 1, 8, 0}, Wave{WAVE_FORMAT_PCM, 1, 16, 1}, Wave{WAVE_FORMAT_PCM, 2, 8, 2},
             Wave{WAVE_FORMAT_PCM, 2, 16, 3}, Wave{WAVE_FORMAT_IMA_ADPCM, 1, 4, 5},
             Wave{WAVE_FORMAT_IMA_ADPCM, 2, 4, 7}}) {
        WAVEFORMATEX format;
        format.wFormatTag = w.tag;
        format.nChannels = w.channels;
        format.wBitsPerSample = w.bits;
        EXPECT_EQ(WaveFormatToMiles(format), w.miles) << w.tag << " " << w.channels << " " << w.bits;
    }
}

} // namespace
