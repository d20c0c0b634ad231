/*
 * Drives the global object list window with synthetic clicks, wheel turns and scroll messages, and
 * checks the outcome in the scroll state, the flags in SceneObjectTable, the pixels of a grabbed
 * image and the registry. The sample scene lists five records, headers at 0 and 3 and objects at
 * 1, 2 and 4, so a record's index doubles as its row while nothing is scrolled or collapsed. Tests
 * that show the sample create the window first and open the scene after it. The window and the
 * table are globals, so what one step sets carries into the next.
 */
#include "editor/uv/ObjectList.h"
#include "editor/uv/tests/gui/UvWindowFixture.h"
#include "foundation/RegistryKey.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>

namespace {

constexpr const char* kObjectWindowKey = "Software\\Brakmoor\\Dravolinth2000\\ObjectWindow";

// sendEvent returns after the handlers have run, so callers can check the window on the next line.
// Qt counts 120 per notch, and a negative delta scrolls down the list.
void Wheel(CWnd& window, int delta)
{
    QWidget* widget = window.GetWidget();
    const QPointF inside(20, 20);
    QWheelEvent event(inside, widget->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The row counts from the top of the client area, not from record 0: at scroll position 1, row 1
// is record 2. Rows are 20 pixels high, which puts row 4 at y = 88. The default x of 30 stays
// clear of the marker near the right edge.
void ClickRow(CWnd& window, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int x = 30)
{
    QTest::mouseClick(window.GetWidget(), Qt::LeftButton, modifiers, QPoint(x, row * 20 + 8));
}

std::uint16_t Flags(int record)
{
    return SceneObjectTable.records[record].flags;
}

using ObjectWindowTest = UvWindowTest;

} // namespace

TEST_F(ObjectWindowTest, AnEmptySceneIsPlainAndInert)
{
    CreateObjectWindow(185, 267);
    g_objectWindow.UpdateScrollBar();
    const QImage shot = Grab(g_objectWindow);
    const COLORREF menu = GetSysColor(COLOR_MENU);
    for (const QPoint p : {QPoint(2, 2), QPoint(100, 60), QPoint(ClientWidth(g_objectWindow) - 1, 200)})
        EXPECT_EQ(Pixel(shot, p.x(), p.y()), menu);
    SCROLLINFO info;
    g_objectWindow.GetScrollInfo(SB_VERT, &info);
    EXPECT_FALSE(g_objectWindow.GetWidget()->findChild<QScrollBar*>()->isEnabled());
    // No record lies under this click, so it must not make row 0 current; currentRow still reads
    // 1.
    ClickRow(g_objectWindow, 0);
    EXPECT_EQ(g_objectWindow.currentRow, 1);
}

TEST_F(ObjectWindowTest, RowsThatFitKeepTheScrollBarDisabled)
{
    CreateObjectWindow(185, 267);
    OpenSample();
    EXPECT_EQ(g_objectWindow.recordCount, 5);
    EXPECT_EQ(g_objectWindow.scroll.fullRows, 5);
    EXPECT_EQ(g_objectWindow.scroll.maxScroll, 0);
    EXPECT_FALSE(g_objectWindow.GetWidget()->findChild<QScrollBar*>()->isEnabled());
    Wheel(g_objectWindow, -240);
    // Calling OnVScroll directly gets past the disabled bar, so it is the limit of maxScroll, 5
    // records less 5 full rows, that holds the position at 0.
    g_objectWindow.OnVScroll(SB_LINEDOWN, 0, nullptr);
    g_objectWindow.OnVScroll(SB_PAGEDOWN, 0, nullptr);
    EXPECT_EQ(g_objectWindow.scroll.position, 0);
    EXPECT_EQ(g_objectWindow.GetScrollPos(SB_VERT), 0);
}

TEST_F(ObjectWindowTest, RowColoursAndTheHiddenMarker)
{
    CreateObjectWindow(185, 267);
    OpenSample();
    // Record 4 gets the teal background through this flag, record 1 gets the same colour by being
    // the current row.
    SceneObjectTable.records[4].flags |= kSceneMultiSelected;
    SceneObjectTable.records[2].flags &= static_cast<std::uint16_t>(~kSceneShown);
    const QImage shot = Grab(g_objectWindow);
    const int width = ClientWidth(g_objectWindow);
    const int probeX = width - 30;
    struct Case {
        int row;
        COLORREF background;
    };
    const Case cases[] = {
        {0, GetSysColor(COLOR_BTNSHADOW)}, {1, RGB(0, 128, 128)}, {2, GetSysColor(COLOR_MENU)},
        {3, GetSysColor(COLOR_BTNSHADOW)}, {4, RGB(0, 128, 128)},
    };
    for (const Case& c : cases) {
        // Row n is painted from y = n * 20 to n * 20 + 17, so this samples its last line; for row
        // 2 that is y = 57.
        EXPECT_EQ(Pixel(shot, probeX, c.row * 20 + 17), c.background) << c.row;
        // the 2-pixel gap under every row
        EXPECT_EQ(Pixel(shot, probeX, c.row * 20 + 18), GetSysColor(COLOR_MENU)) << c.row;
    }
    // the crossed-out eye, only on the hidden row
    EXPECT_TRUE(ShowsHiddenMarker(shot, width - 18, 2 * 20 + 2));
    EXPECT_FALSE(ShowsHiddenMarker(shot, width - 18, 1 * 20 + 2));
    EXPECT_EQ(Pixel(shot, 50, 5 * 20 + 30), GetSysColor(COLOR_MENU));
}

TEST_F(ObjectWindowTest, HeaderDoubleClickCollapsesAndExpands)
{
    CreateObjectWindow(185, 267);
    OpenSample();
    SCROLLINFO before;
    g_objectWindow.GetScrollInfo(SB_VERT, &before);
    QTest::mouseDClick(g_objectWindow.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
    EXPECT_EQ(ObjectRowText(SceneObjectTable, 0), "+  stone");
    EXPECT_TRUE(Flags(1) & kSceneCollapsed);
    EXPECT_TRUE(Flags(2) & kSceneCollapsed);
    // With records 1 and 2 collapsed, the row after the first header is the next header, record 3.
    EXPECT_EQ(ListedRecord(SceneObjectTable, 0, 1), 3);
    SCROLLINFO after;
    g_objectWindow.GetScrollInfo(SB_VERT, &after);
    // Collapsing takes two rows off the list but leaves the scroll range alone, so nMax must not
    // be read as the number of listed rows.
    EXPECT_EQ(after.nMax, before.nMax);
    QTest::mouseDClick(g_objectWindow.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
    EXPECT_EQ(ObjectRowText(SceneObjectTable, 0), "-  stone");
    EXPECT_FALSE(Flags(1) & kSceneCollapsed);
}

// A material's header row reads its name with '/': the row looks exactly as
// the row of the name written with '/' does, and the record keeps the name.
TEST_F(ObjectWindowTest, HeaderRowsShowMaterialNamesWithSlashes)
{
    CreateObjectWindow(185, 267);
    std::filesystem::create_directories("models");
    for (const char* file : {"models/crate.mtl", "models/panel.mtl"})
        WriteFileBytes(file, "");
    const FixtureMesh mesh = MeshOf({ObjectWithFaceValues("crate", {0}, "models\\crate"),
                                     ObjectWithFaceValues("panel", {0}, "models\\panel")});
    ASSERT_TRUE(Open("crate.msh", mesh));
    ASSERT_EQ(SceneObjectTable.count, 4);
    const int width = ClientWidth(g_objectWindow);
    // Paints anew on each call, so a name changed in the record shows in the next strip. The strip
    // is 18 pixels high and leaves out the gap under the row.
    auto row = [&](int n) { return Grab(g_objectWindow).copy(0, n * 20, width, 18); };
    const struct {
        int record;
        const char* text;
        const char* withSlash;
        const char* other;
    } cases[] = {
        {0, "-  models\\crate", "  models/crate", "  models|crate"},
        {2, "-  models\\panel", "  models/panel", "  models|panel"},
    };
    for (const auto& c : cases) {
        SceneObject& header = SceneObjectTable.records[c.record];
        ASSERT_EQ(ObjectRowText(SceneObjectTable, c.record), c.text);
        const std::string name = header.name;
        const QImage shown = row(c.record);
        // The names put in here carry the two leading spaces but no '-', because the row adds that
        // mark itself.
        header.name = c.withSlash;
        EXPECT_TRUE(row(c.record) == shown) << c.text << " reads " << c.withSlash;
        header.name = c.other;
        EXPECT_FALSE(row(c.record) == shown) << "the row shows its name";
        header.name = name;
    }
}

// Visibility is kept twice, as kSceneShown in the table and as bit 4 in the flags of the mesh
// object. A click on a header's marker has to change both for its own group and leave the mesh
// flags of the other group as they were.
TEST_F(ObjectWindowTest, AHeaderMarkerHidesItsGroupInTheMesh)
{
    CreateObjectWindow(185, 267);
    OpenSample();
    const int box = SceneObjectTable.records[1].meshObjectIndex;
    const int rock = SceneObjectTable.records[4].meshObjectIndex;
    const std::uint32_t boxFlags = g_editorCore.mesh->GetObjectFlags(box);
    const std::uint32_t rockFlags = g_editorCore.mesh->GetObjectFlags(rock);
    ASSERT_TRUE(boxFlags & 4);
    const int markerX = ClientWidth(g_objectWindow) - 10;
    Grab(g_objectWindow); // a paint measures the client width
    QTest::mouseClick(g_objectWindow.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(markerX, 5));
    for (int i : {0, 1, 2})
        EXPECT_FALSE(Flags(i) & kSceneShown) << i;
    EXPECT_EQ(g_editorCore.mesh->GetObjectFlags(box), boxFlags & ~4u);
    EXPECT_EQ(g_editorCore.mesh->GetObjectFlags(rock), rockFlags);
    const QImage shot = Grab(g_objectWindow);
    for (int row : {0, 1, 2})
        EXPECT_TRUE(ShowsHiddenMarker(shot, ClientWidth(g_objectWindow) - 18, row * 20 + 2)) << row;
    QTest::mouseClick(g_objectWindow.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(markerX, 5));
    EXPECT_EQ(g_editorCore.mesh->GetObjectFlags(box), boxFlags);
    EXPECT_TRUE(Flags(2) & kSceneShown);
}

TEST_F(ObjectWindowTest, ClicksWithKeysChooseRows)
{
    CreateObjectWindow(185, 267);
    OpenSample();
    // Ctrl toggles the mark of one record and leaves currentRow where it was.
    ClickRow(g_objectWindow, 4, Qt::ControlModifier);
    EXPECT_TRUE(Flags(4) & kSceneMultiSelected);
    EXPECT_EQ(g_objectWindow.currentRow, 1);
    ClickRow(g_objectWindow, 4, Qt::ControlModifier);
    EXPECT_FALSE(Flags(4) & kSceneMultiSelected);
    // Shift marks from the current row 1 through the clicked row 4, including the header at 3.
    ClickRow(g_objectWindow, 4, Qt::ShiftModifier);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(Flags(i) & kSceneMultiSelected) << i;
    // A plain click on a header drops the marks, but the header does not become current, so
    // currentRow stays 1.
    ClickRow(g_objectWindow, 3);
    EXPECT_EQ(g_objectWindow.currentRow, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Flags(i) & kSceneMultiSelected) << i;
    ClickRow(g_objectWindow, 4);
    EXPECT_EQ(g_objectWindow.currentRow, 4);
    EXPECT_EQ(g_currentMaterial, SceneObjectTable.records[4].material);
}

TEST_F(ObjectWindowTest, WheelScrollsWholeNotchesWithinRange)
{
    // three full rows and a part of one
    CreateObjectWindow(185, 68 + GetScreenMetrics().captionHeight + 2 * GetScreenMetrics().frameHeight);
    OpenSample();
    // The 68 pixels of client height hold 3 rows of 20 and 8 pixels of a fourth, and maxScroll is
    // 5 - 3 = 2.
    EXPECT_EQ(g_objectWindow.scroll.fullRows, 3);
    EXPECT_EQ(g_objectWindow.scroll.visibleRows, 4);
    EXPECT_EQ(g_objectWindow.scroll.maxScroll, 2);
    EXPECT_TRUE(g_objectWindow.GetWidget()->findChild<QScrollBar*>()->isEnabled());
    struct Step {
        int delta;
        int position;
    };
    // The steps build on each other: -119 is short of a notch and moves nothing, -240 reaches 2, a
    // further notch down stays at the end, 120 goes back to 1, and 360 would give -2 but stops at
    // 0.
    const Step steps[] = {{-119, 0}, {-240, 2}, {-120, 2}, {120, 1}, {360, 0}};
    for (const Step& step : steps) {
        Wheel(g_objectWindow, step.delta);
        EXPECT_EQ(g_objectWindow.scroll.position, step.position) << step.delta;
        EXPECT_EQ(g_objectWindow.GetScrollPos(SB_VERT), step.position) << step.delta;
    }
    // clicks count rows from the scroll position
    Wheel(g_objectWindow, -120);
    ClickRow(g_objectWindow, 1);
    EXPECT_EQ(g_objectWindow.currentRow, 2);
    // a taller window pulls a scroll position beyond the new range back
    Wheel(g_objectWindow, -240);
    // At this height the five rows fit, so position 2 lies beyond the new maxScroll of 0. The
    // events have to be processed before the checks so that a pending resize is handled.
    g_objectWindow.MoveWindow(10, 10, 185, 267);
    QApplication::processEvents();
    EXPECT_EQ(g_objectWindow.scroll.position, 0);
    EXPECT_EQ(g_objectWindow.scroll.maxScroll, 0);
}

TEST_F(ObjectWindowTest, SmallPreviewOffGivesTallRows)
{
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kObjectWindowKey));
    const std::uint32_t off = 0, colour = 0x112233;
    // The values are stored before the window object exists, because its constructor is what reads
    // them. No selcolor is stored here, and the default is expected for it.
    key.SetDword("small preview", &off);
    key.SetDword("txtcolor", &colour);
    key.Close();
    CObjectWindow window;
    EXPECT_EQ(window.rowHeight, 130);
    EXPECT_EQ(window.txtcolor, 0x112233u);
    EXPECT_EQ(window.selcolor, 0x0000FFu);
    EXPECT_EQ(CObjectWindow().rowHeight, 130);
}

TEST_F(ObjectWindowTest, DestroyWritesPlacementAndValues)
{
    CreateObjectWindow(185, 267);
    g_objectWindow.bgcolor = 0x010203;
    g_objectWindow.sortMode = 7;
    // Measured before DestroyWindow, while there is still a window to ask.
    RECT rect;
    g_objectWindow.GetWindowRect(&rect);
    g_objectWindow.DestroyWindow();
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kObjectWindowKey));
    struct Value {
        const char* name;
        std::uint32_t expected;
    };
    const Value values[] = {
        {"bgcolor", 0x010203},     {"bgcolor2", 0x2C2C2C},          {"txtcolor", 0xFFFFFF},
        {"selcolor", 0x0000FF},    {"small preview", 1},            {"dif textures", 0},
        {"sort mode", 7},          {"visible", 1},                  {"x", static_cast<std::uint32_t>(rect.left)},
        {"width", static_cast<std::uint32_t>(rect.right - rect.left)},
    };
    for (const Value& v : values) {
        // Starts at a number that no expected constant equals, so a query that stores nothing
        // fails the comparison. A successful query returns the 4 bytes of a DWORD.
        std::uint32_t read = 0xDEADBEEF;
        EXPECT_EQ(key.QueryValue(v.name, &read, sizeof read), 4u) << v.name;
        EXPECT_EQ(read, v.expected) << v.name;
    }
    // The window object outlives the test, so the two changed fields are set again for whatever
    // runs next.
    g_objectWindow.bgcolor = 0;
    g_objectWindow.sortMode = 1;
}
