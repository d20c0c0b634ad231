/*
 * Two tables drive a fresh ListScroll for each case. The first checks the row counts and scroll
 * limit that Fit works out; the second calls Fit before it sets a start position, because wheel
 * steps and scroll codes are clamped to the limit Fit stored.
 */
#include "editor/uv/ListScroll.h"
#include "platform/mfc/Messages.h"

#include <gtest/gtest.h>

TEST(ListScrollTest, FitCountsFullAndPartlyVisibleRows)
{
    struct Case {
        int count, height, rowHeight;
        int full, visible, max;
    };
    // With 10 items, 110 pixels and 20-pixel rows, 5 rows fit whole, a sixth shows by half, and
    // the limit is 10 - 5 = 5. A row taller than the list gives no full row, so 4 items scroll up
    // to 4.
    const Case cases[] = {
        {10, 100, 20, 5, 5, 5}, {10, 110, 20, 5, 6, 5}, {3, 110, 20, 3, 3, 0},
        {5, 100, 20, 5, 5, 0},  {0, 100, 20, 0, 0, 0},  {4, 10, 130, 0, 1, 4},
    };
    for (const Case& c : cases) {
        ListScroll scroll;
        scroll.Fit(c.count, c.height, c.rowHeight);
        EXPECT_EQ(scroll.fullRows, c.full) << c.count << " " << c.height;
        EXPECT_EQ(scroll.visibleRows, c.visible) << c.count << " " << c.height;
        EXPECT_EQ(scroll.maxScroll, c.max) << c.count << " " << c.height;
    }
}

TEST(ListScrollTest, WheelAndScrollCodesStayInRange)
{
    struct Case {
        int start;
        bool wheel;
        // The wheel moves one row per whole 120: 119 does nothing, -240 takes 3 to 5.
        int deltaOrCode;
        int thumb;
        int expected;
    };
    // 20 items, 5 full rows: positions 0 to 15
    const Case cases[] = {
        {3, true, 119, 0, 3},      {3, true, -119, 0, 3},     {3, true, -240, 0, 5},    {3, true, 240, 0, 1},
        {1, true, 360, 0, 0},      {14, true, -360, 0, 15},   {0, false, SB_LINEUP, 0, 0},
        {15, false, SB_LINEDOWN, 0, 15}, {7, false, SB_PAGEUP, 0, 2}, {2, false, SB_PAGEUP, 0, 0},
        {12, false, SB_PAGEDOWN, 0, 15}, {0, false, SB_THUMBTRACK, 40, 15}, {4, false, SB_THUMBPOSITION, 9, 9},
        {4, false, SB_ENDSCROLL, 9, 4},  {4, false, SB_TOP, 0, 4},
    };
    for (const Case& c : cases) {
        ListScroll scroll;
        scroll.Fit(20, 100, 20);
        scroll.position = c.start;
        if (c.wheel)
            scroll.Wheel(c.deltaOrCode);
        else
            scroll.ScrollCode(static_cast<UINT>(c.deltaOrCode), c.thumb);
        EXPECT_EQ(scroll.position, c.expected) << c.start << " " << c.deltaOrCode;
    }
}
