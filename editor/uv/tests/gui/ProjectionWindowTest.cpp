/*
 * Tests the window that shows the projections of one object as a column of thumbnails, and how
 * clicks, Tab and right clicks change the projection flags. SetUp shows the box, while the
 * selection itself spans the whole scene: several tests select projections of objects that are not
 * on display and check whether an action reaches them. The chosen triangle is separate state on
 * the window, stepped by Tab and dropped by some clicks. Pixel checks rely on rows of 130 pixels
 * in a client area 160 wide, unscrolled.
 */
#include "editor/uv/ProjectionList.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/tests/gui/UvWindowFixture.h"
#include "foundation/RegistryKey.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowMetrics.h"

#include <QScrollBar>
#include <QTest>

namespace {

constexpr const char* kProjectionWindowKey = "Software\\Brakmoor\\Dravolinth2000\\ProjectionWindow";

// The sample's box (record 1) is current: projections of 2 and 1 triangles.
class ProjectionWindowTest : public UvWindowTest {
protected:
    void SetUp() override
    {
        UvWindowTest::SetUp();
        CreateProjectionWindow(400);
        OpenSample();
        // currentRow is assigned directly here rather than by a click, so ShowObject has to be
        // called as well to bring the box's projections into the window.
        g_objectWindow.currentRow = 1;
        g_projectionWindow.ShowObject(1);
    }
    // Returns a reference into the table, so tests can set flags through it as well as read them.
    static std::uint16_t& Flags(int record, int projection)
    {
        return SceneObjectTable.records[record].projections[projection].flags;
    }
    // The projection number serves as a row on screen, which holds while the window is not
    // scrolled. A number past the last projection clicks the empty area below: Click(2, 80, 60)
    // lands at y = 320.
    static void Click(int projection, int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(g_projectionWindow.GetWidget(), Qt::LeftButton, modifiers,
                          QPoint(x, projection * kThumbnailRowHeight + y));
    }
    static void Tab() { QTest::keyClick(g_projectionWindow.GetWidget(), Qt::Key_Tab); }
    static void ClearSelection()
    {
        // Walks the whole scene, since projections of several objects can be selected together,
        // and removes just the one bit so that mapped and hidden stay.
        for (int i = 0; i < SceneObjectTable.count; ++i)
            for (int p = 0; p < SceneObjectTable.records[i].projectionCount; ++p)
                Flags(i, p) &= static_cast<std::uint16_t>(~kProjectionSelected);
    }
};

} // namespace

TEST_F(ProjectionWindowTest, ThumbnailsDrawTrianglesFramesAndMarkers)
{
    // The |= keeps this projection mapped, while the plain assignment to the next one drops its
    // mapped flag. That is why the first is expected in slinecolor and the second in linecolor.
    Flags(1, 0) |= kProjectionSelected;
    Flags(1, 1) = kProjectionHidden; // unmapped and hidden
    const QImage shot = Grab(g_projectionWindow);
    // 64 x 64 texels centred: the corner (0.1, 0.1) at (48, 32), the top edge to (112, 32)
    EXPECT_EQ(Pixel(shot, 80, 32), g_projectionWindow.slinecolor);
    // On the left edge of the triangle. The next point, (80, 40), lies inside it and shows the
    // background, because the triangles are outlined and not filled.
    EXPECT_EQ(Pixel(shot, 48, 60), g_projectionWindow.slinecolor);
    EXPECT_EQ(Pixel(shot, 80, 40), g_projectionWindow.bgcolor);
    EXPECT_EQ(Pixel(shot, 80, 130 + 32), g_projectionWindow.linecolor);
    // the selected one's 2-pixel frame; the gap between rows
    EXPECT_EQ(Pixel(shot, 80, 1), g_projectionWindow.selcolor);
    EXPECT_EQ(Pixel(shot, 159, 64), g_projectionWindow.selcolor);
    // A thumbnail takes 128 of the 130 pixels, so y = 128 and 129 form the gap and the second row
    // starts at 130.
    EXPECT_EQ(Pixel(shot, 80, 129), GetSysColor(COLOR_MENU));
    EXPECT_NE(Pixel(shot, 80, 131), g_projectionWindow.selcolor);
    // the marker's red stroke on the hidden one only
    EXPECT_TRUE(ShowsHiddenMarker(shot, 142, 130 + 2));
    EXPECT_FALSE(ShowsHiddenMarker(shot, 142, 2));
    EXPECT_EQ(Pixel(shot, 80, 2 * 130 + 10), GetSysColor(COLOR_MENU));
}

TEST_F(ProjectionWindowTest, WithoutACurrentMaterialTheWindowIsPlain)
{
    g_currentMaterial = nullptr;
    const QImage shot = Grab(g_projectionWindow);
    EXPECT_EQ(Pixel(shot, 80, 32), GetSysColor(COLOR_MENU));
    Click(0, 80, 60);
    EXPECT_FALSE(Flags(1, 0) & kProjectionSelected);
    // A right click that maps something raises meshChanged, so a count of 0 shows that nothing was
    // mapped.
    QTest::mouseClick(g_projectionWindow.GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(80, 60));
    EXPECT_EQ(g_editorCore.meshChanged, 0);
}

TEST_F(ProjectionWindowTest, ClicksSelectHideAndKeepOrDropOthers)
{
    // Record 4 is not on display, yet the plain click below has to deselect it too.
    Flags(4, 0) |= kProjectionSelected;
    Click(1, 80, 60);
    EXPECT_TRUE(Flags(1, 1) & kProjectionSelected);
    EXPECT_FALSE(Flags(4, 0) & kProjectionSelected);
    Click(0, 80, 60, Qt::ControlModifier);
    EXPECT_TRUE(Flags(1, 0) & kProjectionSelected);
    EXPECT_TRUE(Flags(1, 1) & kProjectionSelected);
    Click(1, 80, 60, Qt::ControlModifier);
    EXPECT_FALSE(Flags(1, 1) & kProjectionSelected);
    // the letters of an unselected projection select it
    Click(1, 7, 46);
    EXPECT_TRUE(Flags(1, 1) & kProjectionSelected);
    EXPECT_FALSE(Flags(1, 0) & kProjectionSelected);
    // a letter of a selected one remaps it and leaves the selection
    const std::uint16_t before = Flags(1, 1);
    // The first click on this spot only selected. With the projection now selected, the same click
    // sets the mapped and vectors flags, and the comparison with the saved value shows that no
    // other bit moved.
    Click(1, 7, 46);
    EXPECT_EQ(Flags(1, 1), before | kProjectionMapped | kProjectionVectorsSet);
    // the hide corner toggles hidden, and selects as any click
    Click(0, 150, 10);
    EXPECT_TRUE(Flags(1, 0) & kProjectionHidden);
    EXPECT_TRUE(Flags(1, 0) & kProjectionSelected);
    Click(0, 150, 10, Qt::ControlModifier);
    EXPECT_FALSE(Flags(1, 0) & kProjectionHidden);
    // below the last projection: nothing is chosen any more
    g_projectionWindow.chosenTriangle = 1;
    // The box has two projections, so row 2 is empty.
    Click(2, 80, 60);
    EXPECT_EQ(g_projectionWindow.chosenTriangle, -1);
}

TEST_F(ProjectionWindowTest, TabNeedsExactlyOneSelectedProjection)
{
    struct Case {
        std::vector<std::pair<int, int>> selected;
        const char* text;
    };
    const Case cases[] = {
        {{}, "A projection must be selected when\nyou want to select its triangle !!!!"},
        {{{1, 0}, {4, 2}}, "Only one projection can be selected when\nyou want to select its triangle !!!!"},
    };
    for (const Case& c : cases) {
        ClearSelection();
        for (auto [record, projection] : c.selected)
            Flags(record, projection) |= kProjectionSelected;
        // The answer is set before the key is sent, because the box comes up while Tab is being
        // handled.
        boxes.Answer(IDOK);
        Tab();
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text, c.text);
        EXPECT_EQ(boxes.Shown().back().caption, "Error");
        // MB_OK is 0, so this also requires that no icon bit is set.
        EXPECT_EQ(boxes.Shown().back().flags & (MB_TYPEMASK | MB_ICONMASK), static_cast<unsigned>(MB_OK));
        EXPECT_EQ(g_projectionWindow.chosenTriangle, -1);
    }
}

TEST_F(ProjectionWindowTest, TabStepsThroughTheSelectedProjectionAndWraps)
{
    Flags(1, 0) |= kProjectionSelected;
    // Projection 0 has two triangles, so the third Tab wraps from 1 back to 0.
    const int expected[] = {0, 1, 0, 1};
    for (int step : expected) {
        Tab();
        EXPECT_EQ(g_projectionWindow.ChosenTriangle(), step);
        EXPECT_EQ(g_projectionWindow.chosenRecord, 1);
    }
    // the dotted chosen triangle on the selected thumbnail
    const QImage shot = Grab(g_projectionWindow);
    int dotted = 0;
    // Counts along the 64 pixels of the top edge. A solid line would give 64 and a missing one 0,
    // so a count between the two limits means a broken line.
    for (int x = 48; x < 112; ++x)
        dotted += Pixel(shot, x, 32) == g_projectionWindow.selcolor;
    EXPECT_GT(dotted, 10);
    EXPECT_LT(dotted, 60);

    // from another object's triangle, a Tab starts at the projection's first
    ClearSelection();
    Flags(4, 2) |= kProjectionSelected;
    Tab();
    EXPECT_EQ(g_projectionWindow.chosenRecord, 4);
    // The number is the triangle's index within the object, not within its projection. This
    // projection holds one triangle, number 2, so the next Tab wraps to the same one.
    EXPECT_EQ(g_projectionWindow.ChosenTriangle(), 2);
    Tab();
    EXPECT_EQ(g_projectionWindow.ChosenTriangle(), 2);
}

TEST_F(ProjectionWindowTest, DetectedVectorsStayUntilAMeshIsOpened)
{
    // No triangle is chosen yet, so the call leaves vectorsDetected at 0.
    g_projectionWindow.DetectVectors();
    EXPECT_EQ(g_projectionWindow.vectorsDetected, 0);
    Flags(4, 1) |= kProjectionSelected;
    Tab();
    g_projectionWindow.DetectVectors();
    EXPECT_EQ(g_projectionWindow.vectorsDetected, 1);
    // a stale choice is none
    g_projectionWindow.chosenTriangle = 99;
    // The accessor checks the stored index against the object and reports -1 for one out of range,
    // so callers should use it rather than the raw field.
    EXPECT_EQ(g_projectionWindow.ChosenTriangle(), -1);
    g_objectWindow.currentRow = 2;
    g_projectionWindow.ShowObject(2);
    EXPECT_EQ(g_projectionWindow.vectorsDetected, 1);
    OpenSample();
    EXPECT_EQ(g_projectionWindow.vectorsDetected, 0);
}

TEST_F(ProjectionWindowTest, RightClickMapsSelectedProjectionsOfTheCurrentMaterial)
{
    // Assigned with = so that the mapped flag is off and the click can be seen to set it. Records
    // 1 and 2 share the current material and record 4 has another, so the click reaches record 2
    // although it is not on display.
    Flags(1, 1) = kProjectionSelected;
    Flags(2, 0) = kProjectionSelected;
    Flags(4, 0) = kProjectionSelected;
    g_projectionWindow.chosenTriangle = 0;
    QTest::mouseClick(g_projectionWindow.GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(80, 60));
    EXPECT_EQ(Flags(1, 1), kProjectionSelected | kProjectionMapped);
    EXPECT_EQ(Flags(2, 0), kProjectionSelected | kProjectionMapped);
    EXPECT_EQ(Flags(4, 0), kProjectionSelected);
    EXPECT_EQ(g_editorCore.meshChanged, 1);
    EXPECT_EQ(g_projectionWindow.chosenTriangle, -1);
    EXPECT_EQ(Pixel(Grab(g_projectionWindow), 80, 130 + 32), g_projectionWindow.slinecolor);
}

TEST_F(ProjectionWindowTest, TheWidthStaysFixed)
{
    const int width = 160 + 2 * GetScreenMetrics().frameWidth + GetSystemMetrics(SM_CXVSCROLL);
    RECT rect;
    g_projectionWindow.GetWindowRect(&rect);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(ClientWidth(g_projectionWindow), 160);
    // Asks for a width of 400, which the window must refuse while it still takes the new height.
    g_projectionWindow.MoveWindow(rect.left, rect.top, 400, 300);
    QApplication::processEvents();
    g_projectionWindow.GetWindowRect(&rect);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(ClientWidth(g_projectionWindow), 160);
    MINMAXINFO limits{};
    g_projectionWindow.OnGetMinMaxInfo(&limits);
    // The smallest size leaves room for one row of 130 pixels inside the caption and frame.
    EXPECT_EQ(limits.ptMinTrackSize.x, width);
    EXPECT_EQ(limits.ptMinTrackSize.y, 130 + GetScreenMetrics().captionHeight + 2 * GetScreenMetrics().frameHeight);
    // a resize recounts the rows: 300 pixels less the frame hold one full row
    EXPECT_EQ(g_projectionWindow.scroll.fullRows, 2);
    EXPECT_EQ(g_projectionWindow.scroll.maxScroll, 0);
}

TEST_F(ProjectionWindowTest, SelectAndShowAllRepaintTheChange)
{
    g_projectionWindow.SelectAll(true);
    // The & of both flag words asks for the bit in each of them; the | further down asks that it
    // is in neither.
    EXPECT_TRUE(Flags(1, 0) & Flags(1, 1) & kProjectionSelected);
    EXPECT_EQ(Pixel(Grab(g_projectionWindow), 80, 130 + 1), g_projectionWindow.selcolor);
    g_projectionWindow.SelectAll(false);
    EXPECT_FALSE((Flags(1, 0) | Flags(1, 1)) & kProjectionSelected);
    g_projectionWindow.ShowAll(false, true);
    EXPECT_TRUE(Flags(4, 2) & kProjectionHidden);
    EXPECT_TRUE(ShowsHiddenMarker(Grab(g_projectionWindow), 142, 2));
}

TEST_F(ProjectionWindowTest, DestroyWritesColoursAndTheStoredVisibility)
{
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kProjectionWindowKey));
    const std::int32_t hidden = 0;
    // Stored beforehand so that the final check can tell that destroying the window keeps this 0
    // and does not replace it.
    key.SetDword("visible", &hidden);
    g_projectionWindow.linecolor = 0x00ABCDEF;
    g_projectionWindow.DestroyWindow();
    struct Value {
        const char* name;
        std::uint32_t expected;
    };
    const Value values[] = {{"bgcolor", 0}, {"selcolor", 0x0000FF}, {"linecolor", 0xABCDEF},
                            {"slinecolor", 0x909090}, {"txtcolor", 0xFFFFFF}, {"visible", 0}};
    for (const Value& v : values) {
        std::uint32_t read = 0xDEADBEEF;
        EXPECT_EQ(key.QueryValue(v.name, &read, sizeof read), 4u) << v.name;
        EXPECT_EQ(read, v.expected) << v.name;
    }
    // Puts the colour of the global window back for later tests.
    g_projectionWindow.linecolor = 0x0CF4F4;
}

TEST_F(ProjectionWindowTest, ANewProjectionFromTheSelectionIsShownAtOnce)
{
    EXPECT_EQ(Pixel(Grab(g_projectionWindow), 80, 2 * 130 + 32), GetSysColor(COLOR_MENU));
    // Marks the three corners of the box's first triangle; the new projection is made from marked
    // corners.
    for (std::uint8_t& mark : SceneObjectTable.records[1].faces[0].cornerMarks)
        mark = 1;
    g_textureWindow.CreateProjectionFromSelection();
    EXPECT_EQ(SceneObjectTable.records[1].projectionCount, 3);
    // the new last projection's thumbnail in the third row, drawn as the first row's
    const QImage shot = Grab(g_projectionWindow);
    EXPECT_EQ(Pixel(shot, 80, 2 * 130 + 32), Pixel(shot, 80, 32));
    EXPECT_NE(Pixel(shot, 80, 2 * 130 + 32), GetSysColor(COLOR_MENU));
}
