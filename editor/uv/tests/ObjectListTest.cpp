/*
 * A small scene of two material groups is clicked through ClickObjectList, and the tests read the
 * outcome from the record flags and from ObjectListPlace. The place carries the current row and
 * scroll position from one click to the next, so its values before a click are part of each case.
 * ListedRecord maps a visible row to a record, ObjectRowText and ObjectRowColoursOf give what a
 * row shows. Flags set in one step stay for the next unless the test resets them.
 */
#include "editor/app/EditorCore.h"
#include "editor/uv/ObjectList.h"
#include "editor/uv/tests/UvScene.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Messages.h"
#include "render/Material.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Records: 0 header A, 1 a1, 2 a2, 3 header B, 4 b1; rows 20 pixels high in a
// 100-pixel-wide list.
class ObjectListTest : public ::testing::Test {
protected:
    ObjectListTest()
    {
        scene.AddHeader("  A", &materialA);
        scene.AddObject("a1", &materialA, nullptr, {1});
        scene.AddObject("a2", &materialA, nullptr, {1});
        scene.AddHeader("  B", &materialB);
        scene.AddObject("b1", &materialB, nullptr, {1});
        place.rowHeight = 20;
        place.clientWidth = 100;
    }

    // `row` counts visible rows from the scroll position. The default x of 10 stays clear of the
    // marker at the right edge, and y lies 5 pixels into the row.
    bool Click(UINT flags, int row, int x = 10)
    {
        return ClickObjectList(SceneObjectTable, core, place, flags, CPoint(x, row * place.rowHeight + 5));
    }
    // One digit per record, not per visible row: "01001" means records 1 and 4.
    std::string Highlights() const
    {
        std::string marks;
        for (int i = 0; i < SceneObjectTable.count; ++i)
            marks += (SceneObjectTable.records[i].flags & kSceneMultiSelected) ? '1' : '0';
        return marks;
    }
    std::uint16_t Flags(int i) const { return SceneObjectTable.records[i].flags; }

    // Declared before the core, so it is in place when the core is constructed and outlives it.
    TempRegistry registry;
    EditorCore core;
    Material materialA, materialB;
    UvScene scene;
    ObjectListPlace place;
};

} // namespace

TEST_F(ObjectListTest, ListedRecordsSkipCollapsedOnes)
{
    scene.Record(1).flags |= kSceneCollapsed;
    scene.Record(2).flags |= kSceneCollapsed;
    const int expected[] = {0, 3, 4, -1};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(ListedRecord(SceneObjectTable, 0, row), expected[row]) << row;
    // From record 1 on, the collapsed 1 and 2 are skipped, so row 0 is already the header at 3.
    EXPECT_EQ(ListedRecord(SceneObjectTable, 1, 0), 3);
    EXPECT_EQ(ListedRecord(SceneObjectTable, 0, -1), -1);
}

TEST_F(ObjectListTest, HeaderRowsShowWhetherTheirGroupIsCollapsed)
{
    EXPECT_EQ(ObjectRowText(SceneObjectTable, 0), "-  A");
    EXPECT_EQ(ObjectRowText(SceneObjectTable, 1), "a1");
    // The sign comes from the record after the header, so collapsing a1 alone is enough to turn it
    // into a plus.
    scene.Record(1).flags |= kSceneCollapsed;
    EXPECT_EQ(ObjectRowText(SceneObjectTable, 0), "+  A");
    // a header as the last record has no next record to look at
    scene.AddHeader("  C");
    EXPECT_EQ(ObjectRowText(SceneObjectTable, 5), "-  C");
}

TEST_F(ObjectListTest, RowColours)
{
    const COLORREF headerText = 0x123456;
    struct Case {
        int record;
        bool current;
        std::uint16_t extraFlags;
        COLORREF text;
        COLORREF background;
    };
    // A highlight wins over the header colours, as the last case shows, and the current row looks
    // the same as a highlighted one.
    const Case cases[] = {
        {1, false, 0, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_MENU)},
        {0, false, 0, headerText, GetSysColor(COLOR_BTNSHADOW)},
        {1, true, 0, GetSysColor(COLOR_HIGHLIGHTTEXT), RGB(0, 128, 128)},
        {2, false, kSceneMultiSelected, GetSysColor(COLOR_HIGHLIGHTTEXT), RGB(0, 128, 128)},
        {0, false, kSceneMultiSelected, GetSysColor(COLOR_HIGHLIGHTTEXT), RGB(0, 128, 128)},
    };
    for (const Case& c : cases) {
        // A copy, so the extra flags of one case don't reach the next.
        SceneObject record = scene.Record(c.record);
        record.flags |= c.extraFlags;
        const ObjectRowColours colours = ObjectRowColoursOf(record, c.current, SystemObjectRowPalette(headerText));
        EXPECT_EQ(colours.text, c.text) << c.record;
        EXPECT_EQ(colours.background, c.background) << c.record;
    }
}

TEST_F(ObjectListTest, ClicksChooseTheCurrentRowAndHighlights)
{
    struct Case {
        const char* what;
        int current;
        UINT flags;
        int row;
        const char* highlightsBefore;
        int currentAfter;
        const char* highlightsAfter;
    };
    // Shift highlights from the current row to the clicked one and leaves the current row alone:
    // from 1 to 4 gives "01111". From 40 or -1 there is no usable start, so only the clicked
    // record is highlighted. A click on a header leaves existing highlights as they are.
    const Case cases[] = {
        {"plain click clears highlights, sets current", 1, 0, 2, "01001", 2, "00000"},
        {"plain click on a header sets nothing", 1, 0, 3, "00000", 1, "00000"},
        {"ctrl toggles one highlight on", 1, MK_CONTROL, 4, "00000", 1, "00001"},
        {"ctrl toggles one highlight off", 1, MK_CONTROL, 4, "01001", 1, "01000"},
        {"ctrl on a header is a plain click on it", 1, MK_CONTROL, 3, "01000", 1, "01000"},
        {"shift range includes headers", 1, MK_SHIFT, 4, "00000", 1, "01111"},
        {"shift range upwards", 4, MK_SHIFT, 2, "00000", 4, "00111"},
        {"shift on a header highlights nothing", 1, MK_SHIFT, 3, "00000", 1, "00000"},
        {"shift from outside the table starts at the clicked record", 40, MK_SHIFT, 2, "00000", 40, "00100"},
        {"shift from a negative row", -1, MK_SHIFT, 1, "00000", -1, "01000"},
    };
    for (const Case& c : cases) {
        // Each case sets the highlight bit of all five records, because the clicks before it
        // changed them; the other flags stay.
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            std::uint16_t& flags = scene.Record(i).flags;
            flags = static_cast<std::uint16_t>(c.highlightsBefore[i] == '1' ? flags | kSceneMultiSelected
                                                                            : flags & ~kSceneMultiSelected);
        }
        place.currentRow = c.current;
        EXPECT_TRUE(Click(c.flags, c.row)) << c.what;
        EXPECT_EQ(place.currentRow, c.currentAfter) << c.what;
        EXPECT_EQ(Highlights(), c.highlightsAfter) << c.what;
    }
}

TEST_F(ObjectListTest, DoubleClickOnAHeaderCollapsesAndExpandsItsGroup)
{
    EXPECT_TRUE(Click(kObjectDoubleClick, 0));
    EXPECT_TRUE(Flags(1) & kSceneCollapsed);
    EXPECT_TRUE(Flags(2) & kSceneCollapsed);
    EXPECT_FALSE(Flags(4) & kSceneCollapsed);
    EXPECT_EQ(ObjectRowText(SceneObjectTable, 0), "+  A");
    // With records 1 and 2 collapsed, the second visible row is the header of the other group.
    EXPECT_EQ(ListedRecord(SceneObjectTable, 0, 1), 3);
    EXPECT_TRUE(Click(kObjectDoubleClick, 0));
    EXPECT_FALSE(Flags(1) & kSceneCollapsed);
    EXPECT_EQ(ObjectRowText(SceneObjectTable, 0), "-  A");
    // a double click on an object row only makes it current
    EXPECT_TRUE(Click(kObjectDoubleClick, 4));
    EXPECT_EQ(place.currentRow, 4);
    EXPECT_FALSE(Flags(3) & kSceneCollapsed);
}

TEST_F(ObjectListTest, MarkerCornerHidesAnObjectOrAWholeGroup)
{
    struct Case {
        int x;
        int yInRow;
        bool hits;
    };
    // In a 100-pixel-wide list the marker begins at x = 83, 17 pixels from the right edge, and
    // reaches down to y = 17 within the row; 82 and 18 are the first misses.
    const Case corners[] = {{83, 5, true}, {99, 17, true}, {82, 5, false}, {90, 18, false}};
    for (const Case& c : corners) {
        // Shown again before each click, since a hit in the case before has hidden it.
        scene.Record(4).flags |= kSceneShown;
        ClickObjectList(SceneObjectTable, core, place, 0, CPoint(c.x, 4 * 20 + c.yInRow));
        EXPECT_EQ((Flags(4) & kSceneShown) == 0, c.hits) << c.x << "," << c.yInRow;
    }

    // the header's marker sets every row of its material to the header's state
    scene.Record(2).flags &= static_cast<std::uint16_t>(~kSceneShown);
    // The header flips from shown to hidden and passes its new state on. Record 2 was hidden
    // already and stays so; flipping each row by itself would have shown it.
    Click(0, 0, 95);
    for (int i : {0, 1, 2})
        EXPECT_FALSE(Flags(i) & kSceneShown) << i;
    EXPECT_TRUE(Flags(3) & kSceneShown);
    Click(0, 0, 95);
    for (int i : {0, 1, 2})
        EXPECT_TRUE(Flags(i) & kSceneShown) << i;
}

TEST_F(ObjectListTest, ClicksThatFindNoRecordDoNothingMore)
{
    place.currentRow = 1;
    // Rows 0 to 4 hold the five records, so row 5 is empty.
    EXPECT_FALSE(Click(0, 5));
    EXPECT_EQ(place.currentRow, 1);

    // every record from the scroll position is collapsed
    scene.Record(4).flags |= kSceneCollapsed;
    place.scrollPosition = 4;
    // The last record is collapsed and none follows it, so the search ends without a row and the
    // scroll position must not move.
    EXPECT_FALSE(Click(0, 0));
    EXPECT_EQ(place.scrollPosition, 4);
    EXPECT_EQ(place.currentRow, 1);

    // a collapsed record at the scroll position moves it on
    scene.Record(4).flags &= static_cast<std::uint16_t>(~kSceneCollapsed);
    scene.Record(1).flags |= kSceneCollapsed;
    place.scrollPosition = 1;
    EXPECT_TRUE(Click(0, 0));
    EXPECT_EQ(place.scrollPosition, 2);
    // currentRow holds a record index: the click hit visible row 0, but record 2 is the first one
    // listed from the scroll position.
    EXPECT_EQ(place.currentRow, 2);
}
