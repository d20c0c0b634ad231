/*
 * Gives tests a started library whose output they pull themselves, so playback advances only by
 * the frames they ask for. LoadSample readies a voice, Pull mixes the driver's next frames, and
 * Left extracts one side for comparison with mono data.
 */
#pragma once
#include "platform/mss/Mss.h"
#include "platform/mss/MssOutput.h"
#include "platform/mss/StereoFormat.h"
#include "testing/WavWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A started library with a pulled (deviceless) 22050 Hz driver.
class MssTest : public ::testing::Test {
protected:
    static WAVEFORMATEX OutputFormat(int rate = 22050) { return StereoOutputFormat(rate); }

    // The device is switched off before startup and opening. The fatal assertion keeps a test body
    // from running without a driver.
    void SetUp() override
    {
        MssUseAudioDevice(false);
        AIL_startup();
        const WAVEFORMATEX format = OutputFormat();
        ASSERT_EQ(AIL_waveOutOpen(&driver, nullptr, -1, &format), 0) << AIL_last_error();
    }

    void TearDown() override
    {
        AIL_shutdown();
        MssUseAudioDevice(true);
    }

    // Interleaved stereo frames.
    std::vector<std::int16_t> Pull(int frames)
    {
        std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames));
        EXPECT_EQ(MssPullFrames(driver, out), frames);
        return out;
    }

    static std::vector<std::int16_t> Left(const std::vector<std::int16_t>& stereo)
    {
        std::vector<std::int16_t> left;
        for (std::size_t i = 0; i < stereo.size(); i += 2)
            left.push_back(stereo[i]);
        return left;
    }

    // Callers pass temporary images, so the tests rely on AIL_set_sample_file being done with the
    // bytes when it returns.
    HSAMPLE LoadSample(const std::vector<std::uint8_t>& image)
    {
        HSAMPLE sample = AIL_allocate_sample_handle(driver);
        EXPECT_NE(sample, nullptr);
        AIL_init_sample(sample);
        EXPECT_EQ(AIL_set_sample_file(sample, image.data(), 0), 1) << AIL_last_error();
        return sample;
    }

    HDIGDRIVER driver = nullptr;
};
