/*
 * Checks both millisecond clocks against a fake source and then the real one, and the counting of
 * timer periods. The fake clock drives the first test only; the second reads real time.
 */
#include "platform/win32/Time.h"
#include "testing/FakeClock.h"

#include <gtest/gtest.h>

TEST(Time, BothClocksFollowTheInstalledSourceAndWrapAt32Bits)
{
    FakeClock clock(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(timeGetTime(), 1000u);
    clock.AdvanceNanoseconds(1999999); // 1.999999 ms: truncated to 1
    EXPECT_EQ(GetTickCount(), 1001u);
    clock.SetMilliseconds((1ull << 32) + 5);
    EXPECT_EQ(GetTickCount(), 5u);
    // Unsigned differences across the wrap stay right.
    DWORD before = GetTickCount() - 10;
    // Here before is 5 - 10 = 4294967291, and 5 - 4294967291 wraps back to 10.
    EXPECT_EQ(GetTickCount() - before, 10u);
}

TEST(Time, RealClockIsMonotonicWithoutASource)
{
    DWORD a = timeGetTime();
    DWORD b = timeGetTime();
    // A step backwards would wrap to a huge unsigned difference and fail too.
    EXPECT_LE(b - a, 1000u);
}

TEST(Time, PeriodsMustBeBegunAndEndedInPairs)
{
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    EXPECT_EQ(timeEndPeriod(3), TIMERR_NOCANDO);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
}
