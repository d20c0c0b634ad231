/*
 * Checks the text that the call log keeps for calls to the sound library. The fixture records just
 * what a test itself does, and the tests compare the lines with the expected ones: handles appear
 * under numbered names, results follow an equals sign, and null handles are written as null. The
 * log is shared by all tests, so it is switched off and emptied after each.
 */
#include "platform/mss/MssCallLog.h"
#include "platform/mss/tests/MssFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class CallLogTest : public MssTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before recording starts, so its calls stay out of the expected
        // lines.
        MssTest::SetUp();
        MssCalls().Clear();
        MssCalls().SetEnabled(true);
    }
    void TearDown() override
    {
        // Switched off before the base tear-down, whose calls would otherwise be recorded too.
        MssCalls().SetEnabled(false);
        MssCalls().Clear();
        MssTest::TearDown();
    }
};

TEST_F(CallLogTest, RecordsCallsWithNamedHandlesAndResultsInOrder)
{
    const auto image = MakePcmWav({}, MakeRamp(100, 1, 0, 10));
    HSAMPLE sample = AIL_allocate_sample_handle(driver);
    AIL_init_sample(sample);
    SetSampleFileImage(sample, image);
    // Logged with four decimals: 100 / 127 * 0.7 is 0.5512 and 64 / 127 is 0.5039.
    AIL_set_sample_volume_pan(sample, 100.0f / 127 * 0.7f, 64.0f / 127);
    AIL_set_sample_loop_block(sample, 0, -1);
    AIL_start_sample(sample);
    HSAMPLE second = AIL_allocate_sample_handle(driver);
    AIL_release_sample_handle(second);

    EXPECT_THAT(MssCalls().Lines(),
        ElementsAre("AIL_allocate_sample_handle(driver1) = sample1", "AIL_init_sample(sample1)",
            "SetSampleFileImage(sample1, " + std::to_string(image.size()) + " bytes) = 1",
            "AIL_set_sample_volume_pan(sample1, 0.5512, 0.5039)", "AIL_set_sample_loop_block(sample1, 0, -1)",
            "AIL_start_sample(sample1)", "AIL_allocate_sample_handle(driver1) = sample2",
            "AIL_release_sample_handle(sample2)"));
    EXPECT_EQ(MssCalls().Count("AIL_allocate_sample_handle"), 2u);
    // The filter keeps the order of the calls.
    EXPECT_THAT(MssCalls().Lines({"AIL_init_sample", "AIL_start_sample"}),
        ElementsAre("AIL_init_sample(sample1)", "AIL_start_sample(sample1)"));
}

TEST_F(CallLogTest, RefusalsNullHandlesAndStreamNamesAreShown)
{
    AIL_set_sample_file(nullptr, nullptr, 0);
    // The literal stands for four backslashes, and the log shows the same four, without escaping
    // them again.
    AIL_open_stream(driver, "\\\\\\\\99,10.wav", 0);
    AIL_pause_stream(nullptr, 1);
    EXPECT_THAT(MssCalls().Lines(),
        ElementsAre("AIL_set_sample_file(null, null, 0) = 0", "AIL_open_stream(driver1, \"\\\\\\\\99,10.wav\", 0) = null",
            "AIL_pause_stream(null, 1)"));
}

TEST_F(CallLogTest, ADisabledLogKeepsNothingAndNamesStartAgainAfterShutdown)
{
    MssCalls().SetEnabled(false);
    AIL_allocate_sample_handle(driver);
    EXPECT_THAT(MssCalls().Lines(), IsEmpty());

    MssCalls().SetEnabled(true);
    // Numbering restarts with the library: the new handles are driver1 and sample1 again, although
    // a driver and a sample existed earlier in this test.
    AIL_shutdown();
    AIL_startup();
    const WAVEFORMATEX format = OutputFormat();
    ASSERT_EQ(AIL_waveOutOpen(&driver, nullptr, -1, &format), 0);
    AIL_allocate_sample_handle(driver);
    EXPECT_THAT(MssCalls().Lines({"AIL_allocate_sample_handle"}),
        ElementsAre("AIL_allocate_sample_handle(driver1) = sample1"));
}

} // namespace
