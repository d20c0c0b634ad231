/*
 * Fixtures that run the sound code against a mixer the tests pull by hand, so output, time and
 * library calls are repeatable. SoundTest prepares the ground but starts nothing; a test calls
 * StartLayer for the voices alone, or derives from SoundManagerTest to get the whole manager
 * running. Teardown goes the other way: the manager stops first, then the layer, and the call log
 * is emptied last.
 */
#pragma once
#include "effects/sound/ReverbZones.h"
#include "effects/sound/SoundManager.h"
#include "effects/sound/SoundLayer.h"
#include "foundation/LogChannels.h"
#include "platform/mss/MssCallLog.h"
#include "platform/mss/MssOutput.h"
#include "platform/mss/StereoFormat.h"
#include "testing/FakeClock.h"
#include "testing/TempDir.h"
#include "testing/WavWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A WAV image of `seconds` of a constant 16-bit level.
inline std::vector<std::uint8_t> MakeToneWav(float seconds, int channels = 1, int rate = 22050, int level = 8000)
{
    const int frames = static_cast<int>(seconds * static_cast<float>(rate));
    return MakePcmWav({channels, rate, 16}, MakeRamp(frames, channels, level, 0));
}

inline void WriteWav(const std::string& path, const std::vector<std::uint8_t>& image)
{
    WriteFileBytes(path, std::string(image.begin(), image.end()));
}

// Sound tests: a fake timer, a scratch current directory, a pulled mixer
// and the library's call log, enabled and empty.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MssUseAudioDevice(false);
        MssCalls().Clear();
        MssCalls().SetEnabled(true);
    }

    void TearDown() override
    {
        ShutdownMiles();
        ClearReverbZones();
        CloseLogFiles();
        MssCalls().SetEnabled(false);
        MssCalls().Clear();
        MssUseAudioDevice(true);
    }

    static bool StartLayer(int voices = 4, int rate = 22050)
    {
        const WAVEFORMATEX format = StereoOutputFormat(rate);
        return StartMiles(nullptr, 0, {3, &format, voices});
    }

    std::vector<std::int16_t> Pull(int frames)
    {
        // Frames are interleaved stereo: frame n has its left value at 2n and its right value at
        // 2n + 1.
        std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames));
        MssPullFrames(GetDigitalDriver(), out);
        return out;
    }

    FakeClock timer{1000};
    TempDir folder;
};

// A started sound manager with "short.wav", 4 s of mono sound, in the current folder.
class SoundManagerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // StartSound reads this configuration, so it is reset before the start, and again in
        // TearDown so that no test inherits another's volume or rate.
        g_soundConfig = {};
        ASSERT_TRUE(StartSound(nullptr));
        GetGlobalClock().SetSpeed(1.0f);
        // Game time 0 now falls on timer reading 1000, and at speed 1 both advance together.
        GetGlobalClock().Reset(0.0f);
        WriteWav("short.wav", MakeToneWav(4.0f));
    }

    void TearDown() override
    {
        ShutdownSound();
        g_soundConfig = {};
        SoundTest::TearDown();
    }

    static SoundBank& Effects() { return *GetSoundManager().EffectsBank(0); }
    static SoundSource& Source(int id)
    {
        SoundSource* source = Effects().Find(id);
        EXPECT_NE(source, nullptr);
        return *source;
    }
};
