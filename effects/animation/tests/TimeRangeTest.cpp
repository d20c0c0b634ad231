/*
 * Pins down which times a TimeRange covers after Set and SetWrapped, and how PositiveFmod folds a
 * time into a clip. A range leaves out its start and takes in its end, so ranges laid end to end
 * meet a time once; the flag adds the start. SetWrapped also folds both times by the clip length
 * and splits a range that crosses the clip's end into two pieces.
 */
#include "effects/animation/TimeRange.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TimeRangeTest, SetContainsItsEndAndItsStartOnlyWithTheFlag)
{
    TimeRange range;
    range.Set(1.0f, 2.0f, 0);
    EXPECT_EQ(range.mode, TimeRange::kPlain);
    EXPECT_FLOAT_EQ(range.currentTime, 2.0f);
    EXPECT_TRUE(range.Contains(2.0f));
    EXPECT_FALSE(range.Contains(1.0f));
    EXPECT_FALSE(range.Contains(2.01f));
    range.Set(1.0f, 2.0f, 1);
    EXPECT_EQ(range.mode, TimeRange::kPlainWithStart);
    EXPECT_TRUE(range.Contains(1.0f));
}

TEST(TimeRangeTest, SetWrappedModes)
{
    // From 0.5 to 2.0 is longer than the clip, so the whole clip counts. From 0.7 to 0.5 runs
    // backwards and is empty, yet currentTime still becomes 0.5.
    struct Case {
        float from, to, length;
        std::uint8_t first;
        std::int32_t mode;
        float start, end, secondStart, secondEnd, current;
    } cases[] = {
        {0.5f, 2.0f, 1.0f, 0, TimeRange::kWholeClip, 0, 0, 0, 0, 0.0f},
        {1.0f, 1.0f, 1.0f, 0, TimeRange::kEmpty, 0, 0, 0, 0, 0.0f},
        {1.0f, 1.0f, 1.0f, 1, TimeRange::kPlainWithStart, 0, 0, 0, 0, 0.0f},
        {0.7f, 0.5f, 1.0f, 0, TimeRange::kEmpty, 0, 0, 0, 0, 0.5f},
        {0.2f, 0.5f, 1.0f, 0, TimeRange::kPlain, 0.2f, 0.5f, 0, 0, 0.5f},
        {1.2f, 1.5f, 1.0f, 1, TimeRange::kPlainWithStart, 0.2f, 0.5f, 0, 0, 0.5f},
        {-0.1f, 0.2f, 1.0f, 0, TimeRange::kWrapped, 0.9f, 1.0f, 0.0f, 0.2f, 0.2f},
        // Crossing the end keeps the events between from and the end.
        {0.9f, 1.1f, 1.0f, 0, TimeRange::kWrapped, 0.9f, 1.0f, 0.0f, 0.1f, 0.1f},
        {0.9f, 1.1f, 1.0f, 1, TimeRange::kWrappedWithStart, 0.9f, 1.0f, 0.0f, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " first " << int(c.first));
        TimeRange range;
        range.SetWrapped(c.from, c.to, c.length, c.first);
        EXPECT_EQ(range.mode, c.mode);
        EXPECT_NEAR(range.currentTime, c.current, 1e-6f);
        // These comparisons rely on the numeric order of the modes: the bounds count from kPlain
        // up, the second piece from kWrapped up.
        if (c.mode >= TimeRange::kPlain) {
            EXPECT_NEAR(range.start, c.start, 1e-6f);
            EXPECT_NEAR(range.end, c.end, 1e-6f);
        }
        if (c.mode >= TimeRange::kWrapped) {
            EXPECT_NEAR(range.secondStart, c.secondStart, 1e-6f);
            EXPECT_NEAR(range.secondEnd, c.secondEnd, 1e-6f);
        }
    }
}

TEST(TimeRangeTest, WrappedRangeContainsBothPieces)
{
    TimeRange range;
    range.SetWrapped(-0.1f, 0.2f, 1.0f, 0);
    // The pieces are 0.9 to 1.0 and 0.0 to 0.2. The first leaves out 0.9, but the second takes in
    // 0.0, or an event at the clip's very start would be lost on a wrap.
    for (float t : {0.95f, 0.1f, 1.0f, 0.0f, 0.2f})
        EXPECT_TRUE(range.Contains(t)) << t;
    for (float t : {0.85f, 0.5f, 0.9f, 0.21f})
        EXPECT_FALSE(range.Contains(t)) << t;

    range.SetWrapped(0.9f, 1.1f, 1.0f, 0);
    EXPECT_TRUE(range.Contains(0.95f));
    EXPECT_TRUE(range.Contains(0.05f));
    EXPECT_FALSE(range.Contains(0.5f));
}

TEST(TimeRangeTest, UnknownModeContainsNothing)
{
    TimeRange range;
    range.mode = 9;
    EXPECT_FALSE(range.Contains(0.0f));
    range.mode = TimeRange::kWholeClip;
    EXPECT_TRUE(range.Contains(-100.0f));
}

TEST(TimeRangeTest, ZeroLengthNeverDividesByZero)
{
    for (float length : {0.0f, -1.0f}) {
        TimeRange range;
        // With no length to fold by, currentTime is 0 while the range itself still reaches 0.75.
        range.SetWrapped(0.5f, 0.75f, length, 0);
        EXPECT_EQ(range.currentTime, 0.0f);
        EXPECT_EQ(range.mode, TimeRange::kPlain);
        EXPECT_TRUE(range.Contains(0.75f));
        EXPECT_FALSE(std::isnan(range.start) || std::isnan(range.end));
    }
}

TEST(TimeRangeTest, PositiveFmod)
{
    // The result can equal the modulus: -1 gives 1, while +1 gives 0. A modulus of 0 or less gives
    // 0.
    struct Case {
        float x, m, expected;
    } cases[] = {
        {-0.25f, 1.0f, 0.75f}, {2.5f, 1.0f, 0.5f}, {-1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.5f},
        {1.0f, 1.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {-3.0f, -2.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PositiveFmod(c.x, c.m), c.expected) << c.x << " mod " << c.m;
}

} // namespace
