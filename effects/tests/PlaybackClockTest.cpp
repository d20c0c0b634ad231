/*
 * Drives a playback clock from a hand-advanced millisecond timer and compares the seconds it
 * reports in real time, after speed changes, in fixed-step mode and across the timer's wrap. The
 * clock tests construct the FakeClock before the PlaybackClock and move time with
 * AdvanceMilliseconds, so each expected value is plain arithmetic on the advances.
 */
#include "effects/PlaybackClock.h"
#include "testing/FakeClock.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaybackClockTest, RunsWithTheTimerFromItsLastReset)
{
    FakeClock timer(123456);
    PlaybackClock clock;
    clock.Reset(5.0f);
    EXPECT_FLOAT_EQ(clock.Now(), 5.0f);
    timer.AdvanceMilliseconds(2000);
    EXPECT_FLOAT_EQ(clock.Now(), 7.0f);
    EXPECT_FLOAT_EQ(clock.Advance(), 7.0f); // real time: Advance reads Now
}

TEST(PlaybackClockTest, BeforeAnyResetItReadsTheTimerInSeconds)
{
    FakeClock timer(4500);
    PlaybackClock clock;
    EXPECT_FLOAT_EQ(clock.Now(), 4.5f);
}

TEST(PlaybackClockTest, SpeedChangesContinueWithoutAJump)
{
    FakeClock timer;
    PlaybackClock clock;
    clock.Reset(5.0f);
    timer.AdvanceMilliseconds(2000);
    clock.SetSpeed(2.0f);
    EXPECT_FLOAT_EQ(clock.Now(), 7.0f);
    timer.AdvanceMilliseconds(500);
    // Half a second at double speed adds one second to the 7 reached before the change; the
    // earlier 2000 ms keep their old rate.
    EXPECT_FLOAT_EQ(clock.Now(), 8.0f);
    timer.AdvanceMilliseconds(1000);
    EXPECT_FLOAT_EQ(clock.Now(), 10.0f);

    const float before = clock.Now();
    clock.SetSpeed(0.5f);
    EXPECT_FLOAT_EQ(clock.Now(), before);
    timer.AdvanceMilliseconds(1000);
    EXPECT_FLOAT_EQ(clock.Now(), before + 0.5f);
    EXPECT_FLOAT_EQ(clock.Speed(), 0.5f);
}

TEST(PlaybackClockTest, FixedStepHoldsUntilAdvancedAndStepsBySpeed)
{
    struct Case {
        float speed;
        float step;
    };
    // Each step is speed / 25 seconds, so speed 2 gives 2 / 25 = 0.08.
    for (const Case c : {Case{1.0f, 0.04f}, Case{2.0f, 0.08f}, Case{0.5f, 0.02f}}) {
        SCOPED_TRACE(c.speed);
        FakeClock timer;
        PlaybackClock clock;
        clock.Reset(1.0f);
        clock.SetSpeed(c.speed);
        clock.SetFixedStep(25);
        timer.AdvanceMilliseconds(5000);
        EXPECT_FLOAT_EQ(clock.Now(), 1.0f);
        EXPECT_FLOAT_EQ(clock.Advance(), 1.0f + c.step);
        EXPECT_FLOAT_EQ(clock.Advance(), 1.0f + 2 * c.step);
        EXPECT_FLOAT_EQ(clock.Now(), 1.0f + 2 * c.step);
    }
}

TEST(PlaybackClockTest, LeavingFixedStepRebasesAtTheSteppedTime)
{
    for (int realTime : {0, -5}) {
        SCOPED_TRACE(realTime);
        FakeClock timer;
        PlaybackClock clock;
        clock.Reset(0.0f);
        clock.SetFixedStep(10);
        clock.Advance();
        timer.AdvanceMilliseconds(3000);
        clock.SetFixedStep(realTime);
        EXPECT_EQ(clock.FramesPerSecond(), 0);
        // The single step of 1/10 second counts, while the 3000 ms that passed in fixed-step mode
        // do not.
        EXPECT_FLOAT_EQ(clock.Now(), 0.1f);
        timer.AdvanceMilliseconds(1000);
        EXPECT_FLOAT_EQ(clock.Now(), 1.1f);
    }
}

TEST(PlaybackClockTest, TheTimerWrapGivesASmallElapsedTime)
{
    // Starting 250 ms short of 2^32, the unsigned difference 500 - (2^32 - 250) comes out as 750
    // modulo 2^32.
    FakeClock timer((std::uint64_t{1} << 32) - 250);
    PlaybackClock clock;
    clock.Reset(0.0f);
    timer.AdvanceMilliseconds(750); // the 32-bit counter now reads 500
    EXPECT_FLOAT_EQ(clock.Now(), 0.75f);
}

TEST(PlaybackClockTest, TheTimeScaleOfSoundRatesIsOne)
{
    EXPECT_EQ(GetTimeScale(), 1.0f);
}

} // namespace
