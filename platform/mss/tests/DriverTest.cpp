/*
 * Exercises opening, sharing and closing the digital driver. One parameterised suite makes the
 * open fail in different ways and then runs the same list of calls on the null driver. Other tests
 * cover the channel limit, stale handles, restored defaults and the 3D calls, mostly with no audio
 * device, pulling mixed frames by hand where sound matters. The device tests go through SDL's
 * dummy output. Settings and environment variables outlive a test, so those that change them need
 * to put them back.
 */
#include "platform/mss/tests/MssFixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <string>
#include <thread>

namespace {

WAVEFORMATEX Format(WORD tag, WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX format;
    format.wFormatTag = tag;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    // Worked out from the other values: 16-bit stereo gives 4 bytes, so 88200 bytes per second at
    // 22050 Hz.
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Starts the library and opens a 22050 Hz stereo driver on SDL's dummy audio
// device; the open's result.
S32 OpenOnDummyDevice(HDIGDRIVER& driver)
{
    // Has to be set before the open, when SDL picks its driver. The tests that call this unset it
    // at their end.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AIL_startup();
    const WAVEFORMATEX format = Format(WAVE_FORMAT_PCM, 2, 22050, 16);
    return AIL_waveOutOpen(&driver, nullptr, -1, &format);
}

// Every call a caller makes after a failed open, on the null driver.
void ExpectEveryCallFailsCleanly(HDIGDRIVER driver)
{
    EXPECT_EQ(driver, nullptr);
    // The null handle returned here is passed to the sample calls that follow, as a caller that
    // ignores the failure would do.
    HSAMPLE sample = AIL_allocate_sample_handle(driver);
    EXPECT_EQ(sample, nullptr);
    AIL_init_sample(sample);
    const std::vector<std::uint8_t> image = MakePcmWav({}, std::vector<std::int16_t>(10, 1));
    EXPECT_EQ(AIL_set_sample_file(sample, image.data(), 0), 0);
    AIL_set_sample_volume_pan(sample, 1.0f, 0.5f);
    AIL_set_sample_playback_rate(sample, 22050);
    AIL_set_sample_loop_count(sample, 0);
    AIL_set_sample_loop_block(sample, 0, -1);
    AIL_set_sample_ms_position(sample, 10);
    // Starting from -1 shows that the call writes zeros even for a null sample, rather than
    // leaving the variables alone.
    S32 total = -1;
    S32 current = -1;
    AIL_sample_ms_position(sample, &total, &current);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(current, 0);
    AIL_start_sample(sample);
    AIL_stop_sample(sample);
    AIL_resume_sample(sample);
    EXPECT_EQ(AIL_sample_status(sample), SMP_FREE);
    AIL_release_sample_handle(sample);
    HSTREAM stream = AIL_open_stream(driver, "\\\\\\\\0,10.wav", 0);
    EXPECT_EQ(stream, nullptr);
    AIL_start_stream(stream);
    AIL_pause_stream(stream, 1);
    AIL_stream_ms_position(stream, &total, &current);
    EXPECT_EQ(total, 0);
    AIL_close_stream(stream);
    AIL_set_digital_master_room_type(driver, 5);
    // The room type set just before is not kept, as there is no driver to hold it.
    EXPECT_EQ(AIL_digital_master_room_type(driver), 0);
    std::vector<std::int16_t> frames(8, 7);
    EXPECT_EQ(MssPullFrames(driver, frames), 0);
}

} // namespace

// One way to make the open fail, with the code it must return; the function does its own set-up,
// so a case can leave out the start of the library.
struct FailedOpenCase {
    const char* name;
    std::function<S32(HDIGDRIVER*)> open;
    S32 result;
};

// GoogleTest finds this by the argument's type and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const FailedOpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedOpenTest : public ::testing::TestWithParam<FailedOpenCase> {
protected:
    // Undoes what a case may have changed, whichever one ran, so that the next starts with the
    // device enabled and SDL's own choice of driver.
    void TearDown() override
    {
        AIL_shutdown();
        MssUseAudioDevice(true);
        unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_P(FailedOpenTest, LeavesNoDriverAndEveryLaterCallFailsCleanly)
{
    // A non-null start value proves that the failed open itself sets the driver to null.
    HDIGDRIVER driver = reinterpret_cast<HDIGDRIVER>(1);
    EXPECT_EQ(GetParam().open(&driver), GetParam().result);
    EXPECT_STRNE(AIL_last_error(), "");
    ExpectEveryCallFailsCleanly(driver);
}

// With the device switched off, a failure must come from the arguments and not from the machine's
// audio.
S32 OpenStarted(HDIGDRIVER* driver, const WAVEFORMATEX& format, S32 device = -1)
{
    MssUseAudioDevice(false);
    AIL_startup();
    return AIL_waveOutOpen(driver, nullptr, device, &format);
}

// The name of each case becomes the end of its test name, so it has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Opens, FailedOpenTest,
    ::testing::Values(
        FailedOpenCase{"not_started",
            [](HDIGDRIVER* d) {
                // The format is a valid one, so the missing AIL_startup is what makes the open
                // fail.
                const WAVEFORMATEX f = Format(WAVE_FORMAT_PCM, 2, 22050, 16);
                return AIL_waveOutOpen(d, nullptr, -1, &f);
            },
            MMSYSERR_ERROR},
        FailedOpenCase{"mono",
            [](HDIGDRIVER* d) { return OpenStarted(d, Format(WAVE_FORMAT_PCM, 1, 22050, 16)); }, WAVERR_BADFORMAT},
        FailedOpenCase{"eight_bit",
            [](HDIGDRIVER* d) { return OpenStarted(d, Format(WAVE_FORMAT_PCM, 2, 22050, 8)); }, WAVERR_BADFORMAT},
        FailedOpenCase{"adpcm",
            [](HDIGDRIVER* d) { return OpenStarted(d, Format(WAVE_FORMAT_IMA_ADPCM, 2, 22050, 4)); },
            WAVERR_BADFORMAT},
        FailedOpenCase{"rate_96000",
            [](HDIGDRIVER* d) { return OpenStarted(d, Format(WAVE_FORMAT_PCM, 2, 96000, 16)); }, WAVERR_BADFORMAT},
        FailedOpenCase{"no_format",
            [](HDIGDRIVER* d) {
                AIL_startup();
                return AIL_waveOutOpen(d, nullptr, -1, nullptr);
            },
            WAVERR_BADFORMAT},
        FailedOpenCase{"device_3",
            [](HDIGDRIVER* d) { return OpenStarted(d, Format(WAVE_FORMAT_PCM, 2, 22050, 16), 3); },
            MMSYSERR_BADDEVICEID},
        FailedOpenCase{"no_audio_output",
            [](HDIGDRIVER* d) {
                // Here the arguments are valid and the device stays enabled, so the refusal comes
                // from opening the output.
                setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
                AIL_startup();
                const WAVEFORMATEX f = Format(WAVE_FORMAT_PCM, 2, 22050, 16);
                return AIL_waveOutOpen(d, nullptr, -1, &f);
            },
            MMSYSERR_ERROR}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a device, ALSA's library would write its own lines about the
// missing device to the terminal; the refusal's error says it once.
TEST(MssLibraryTest, AMissingAlsaDeviceWritesNothingToTheTerminal)
{
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "no-such-device", 1); // the device SDL asks ALSA for
    AIL_startup();
    const WAVEFORMATEX format = Format(WAVE_FORMAT_PCM, 2, 22050, 16);
    HDIGDRIVER driver = nullptr;
    ::testing::internal::CaptureStderr();
    // The capture covers the open alone, the step that looks for the device.
    const S32 result = AIL_waveOutOpen(&driver, nullptr, -1, &format);
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    // Copied before the shutdown, so the text checked below is the one that the refused open left.
    const std::string error = AIL_last_error();
    AIL_shutdown();
    unsetenv("AUDIODEV");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(result, MMSYSERR_ERROR);
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(terminal, "");
    EXPECT_THAT(error, ::testing::StartsWith("no audio output: ALSA"));
}

TEST_F(MssTest, ASecondDriverIsRefusedAndTheFirstKeepsWorking)
{
    HDIGDRIVER second = nullptr;
    const WAVEFORMATEX format = OutputFormat();
    // The refusal must leave the fixture's driver usable, which the allocation below shows.
    EXPECT_EQ(AIL_waveOutOpen(&second, nullptr, -1, &format), MMSYSERR_ALLOCATED);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(AIL_allocate_sample_handle(driver), nullptr);
}

TEST(MssLibraryTest, MixerChannelPreferenceLimitsSamplesAndStreamsTogether)
{
    MssUseAudioDevice(false);
    AIL_startup();
    // The call returns the value it replaces, so this also checks the default of 64. It comes
    // before the open, so that the driver starts with two channels.
    EXPECT_EQ(AIL_set_preference(DIG_MIXER_CHANNELS, 2), 64);
    HDIGDRIVER driver = nullptr;
    const WAVEFORMATEX format = Format(WAVE_FORMAT_PCM, 2, 22050, 16);
    ASSERT_EQ(AIL_waveOutOpen(&driver, nullptr, -1, &format), 0);

    HSAMPLE first = AIL_allocate_sample_handle(driver);
    HSAMPLE second = AIL_allocate_sample_handle(driver);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both channels are taken, so the third request fails until one is released.
    EXPECT_EQ(AIL_allocate_sample_handle(driver), nullptr);
    EXPECT_STREQ(AIL_last_error(), "no free mixer channel");

    AIL_release_sample_handle(first);
    EXPECT_EQ(AIL_sample_status(first), SMP_FREE);
    HSAMPLE third = AIL_allocate_sample_handle(driver);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, first) << "a released handle is never handed out again";
    const std::vector<std::uint8_t> image = MakePcmWav({}, std::vector<std::int16_t>(10, 1));
    ASSERT_EQ(AIL_set_sample_file(third, image.data(), 0), 1);
    // Starts through the released handle. The third sample may now use the channel that the first
    // one had, yet it must stay at SMP_DONE, loaded but not playing.
    AIL_start_sample(first);
    EXPECT_EQ(AIL_sample_status(third), SMP_DONE) << "the stale handle reaches nothing";
    AIL_shutdown();
    // Shutting down ends the handles that were still allocated, and asking about one is answered
    // as for a free sample.
    EXPECT_EQ(AIL_sample_status(third), SMP_FREE);
}

TEST(MssLibraryTest, StartupAndShutdownAreIdempotentAndShutdownRestoresDefaults)
{
    MssUseAudioDevice(false);
    // A shutdown before any startup in this test must do no harm.
    AIL_shutdown();
    EXPECT_EQ(AIL_startup(), 1);
    EXPECT_EQ(AIL_startup(), 1);
    AIL_set_preference(DIG_MIXER_CHANNELS, 3);
    AIL_shutdown();
    AIL_shutdown();
    AIL_startup();
    // Returns the replaced value again: 64 and not 3, so the shutdown dropped the earlier
    // preference.
    EXPECT_EQ(AIL_set_preference(DIG_MIXER_CHANNELS, 8), 64);
    EXPECT_STREQ(AIL_set_redist_directory("redist"), "redist");
    AIL_shutdown();
    MssUseAudioDevice(true);
}

TEST_F(MssTest, MasterRoomTypeIsRecordedWithoutAudibleEffect)
{
    AIL_set_digital_master_room_type(driver, 8);
    EXPECT_EQ(AIL_digital_master_room_type(driver), 8);
    HSAMPLE sample = AIL_allocate_sample_handle(driver);
    const std::vector<std::uint8_t> image = MakePcmWav({}, std::vector<std::int16_t>{1234});
    AIL_set_sample_file(sample, image.data(), 0);
    AIL_start_sample(sample);
    // The mono sample reaches both sides unchanged at 1234, so the room type adds nothing to the
    // mix.
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{1234, 1234}));
}

TEST_F(MssTest, ThreeDimensionalCallsFailWithoutAProvider)
{
    EXPECT_NE(AIL_open_3D_provider(1), M3D_NOERR);
    EXPECT_EQ(AIL_open_3D_listener(1), nullptr);
    H3DSAMPLE sample = AIL_allocate_3D_sample_handle(1);
    EXPECT_EQ(sample, nullptr);
    const std::vector<std::uint8_t> image = MakePcmWav({}, std::vector<std::int16_t>(10, 1));
    EXPECT_EQ(AIL_set_3D_sample_file(sample, image.data()), 0u);
    AIL_set_3D_position(sample, 1, 2, 3);
    AIL_start_3D_sample(sample);
    AIL_release_3D_sample_handle(sample);
    AIL_close_3D_provider(1);
    // The 3D calls above must leave the mix silent.
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{0, 0}));
}

TEST(MssDeviceTest, TheAudioThreadMixesThroughTheDummyDevice)
{
    HDIGDRIVER driver = nullptr;
    ASSERT_EQ(OpenOnDummyDevice(driver), 0) << AIL_last_error();
    const std::vector<std::uint8_t> image = MakePcmWav({}, MakeRamp(2205, 1, 0, 1));
    HSAMPLE once = AIL_allocate_sample_handle(driver);
    HSAMPLE forever = AIL_allocate_sample_handle(driver);
    AIL_set_sample_file(once, image.data(), 0);
    AIL_set_sample_file(forever, image.data(), 0);
    // A loop count of 0 repeats without end, so this sample must still be playing when the other
    // is done.
    AIL_set_sample_loop_count(forever, 0);
    AIL_start_sample(once);
    AIL_start_sample(forever);

    // The audio thread runs on its own time, so the test polls; the limit turns a device that
    // never advances into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (AIL_sample_status(once) == SMP_PLAYING && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(AIL_sample_status(once), SMP_DONE);
    EXPECT_EQ(AIL_sample_status(forever), SMP_PLAYING);
    AIL_shutdown(); // closes the device while it is mixing
    unsetenv("SDL_AUDIODRIVER");
}

TEST(MssDeviceTest, OpeningTheDeviceLeavesInterruptAndTerminateToTheProgram)
{
    HDIGDRIVER driver = nullptr;
    ASSERT_EQ(OpenOnDummyDevice(driver), 0) << AIL_last_error();
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        // With a null new action, sigaction just reads the current one, so the check changes
        // nothing.
        sigaction(signal, nullptr, &action);
        // SDL can install its own handlers for these two signals; the default must still be in
        // place, so that the program can be stopped as usual.
        EXPECT_EQ(action.sa_handler, SIG_DFL) << strsignal(signal);
    }
    AIL_shutdown();
    unsetenv("SDL_AUDIODRIVER");
}
