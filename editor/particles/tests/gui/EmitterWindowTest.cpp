/*
 * Opens the particle system window on small attachment tables and checks rows, selection,
 * scrolling and painting with real mouse and wheel events. The list is flat: each system row is
 * followed by its emitter rows, and a row is 20 pixels high, so a click at y lands on row y / 20
 * plus the scroll position. A selection made here also sets the emitter shown by the global
 * emitter dialog. Tests that fill the table do so before Open or refresh the window afterwards,
 * because Refresh builds the rows.
 */
#include "editor/particles/tests/ParticleFilesFixture.h"

#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterSystems.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "effects/PlaybackClock.h"
#include "effects/particles/EmitterTable.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WindowStyles.h"
#include "testing/FakeClock.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

namespace {

// The window is made first: its constructor empties the attachment table.
struct WindowFirst {
    WindowFirst() { TestApplication(); }
    CEmitterWindow window;
};

// Bases are constructed from left to right, so WindowFirst has to stay first, or the window's
// constructor would wipe what the other base sets up.
class EmitterWindowTest : public WindowFirst, public ParticleFilesTest {
protected:
    // Runs before the bases are destroyed, so the window closes and the dialog lets go of its
    // record while the rows still exist.
    ~EmitterWindowTest() override
    {
        window.DestroyWindow();
        g_advancedEmitDlg.LoadObjectParticleSystem(nullptr);
    }

    void Open(int clientHeight)
    {
        ASSERT_TRUE(window.CreateEx(0, "Particle Systems", WS_POPUP | WS_VSCROLL | WS_VISIBLE, 0, 0, 185,
                                    clientHeight, nullptr));
        window.Refresh(false, true);
    }
    // Two systems, "fire" with two runnable emitters and "smoke" with none.
    void TwoSystems()
    {
        MakeRows({"fire", "smoke"});
        Row(0).objectName = "part_a";
        Row(1).objectName = "part_b";
        for (const char* name : {"e0", "e1"}) {
            EmitterRecord& e = AddEmitter(Row(0));
            e.name = name;
            e.properties = {{kPropSpeed, 0, 1}};
            e.keys = {{0.0f, FloatKeyWord(1.0f), 0}};
            // Names are found by their offset in the pool: offset 1 reads "s" up to the closing
            // zero.
            e.stringPool = {0, 's', 0};
        }
        Row(0).flags = Row(1).flags = kAttachmentEnabled;
    }
    void Click(int x, int y)
    {
        QTest::mouseClick(window.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }
    // One wheel notch is 120, and a negative delta scrolls down the list.
    void Wheel(int delta)
    {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.GetWidget(), &wheel);
    }
    QScrollBar* Bar() const { return window.GetWidget()->findChild<QScrollBar*>(); }

    FakeClock clock;
};

constexpr int kMarkerColumnX = 149;

// A COLORREF keeps red in the low byte while Qt keeps it in the high one, so the outer bytes are
// swapped: 0x808000 becomes 0x008080.
std::uint32_t Rgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

TEST_F(EmitterWindowTest, RowsSelectionAndClicks)
{
    TwoSystems();
    Open(200);
    // One row for "fire", two for its emitters and one for "smoke". The first selection is the
    // first emitter, row 1, not the system row above it.
    EXPECT_EQ(window.rowCount, 4);
    EXPECT_EQ(window.selectedSystem, 0);
    EXPECT_EQ(window.selectedEmitter, 0);
    EXPECT_EQ(window.selectedRow, 1);
    EXPECT_EQ(g_advancedEmitDlg.currentEmitter, &Emitter(0, 0));

    // 45 / 20 gives row 2, the second emitter; 65 further down gives row 3, the system "smoke",
    // which leaves the dialog without an emitter.
    Click(10, 45);
    EXPECT_EQ(window.selectedRow, 2);
    EXPECT_EQ(window.selectedSystem, 0);
    EXPECT_EQ(window.selectedEmitter, 1);
    EXPECT_EQ(g_advancedEmitDlg.currentEmitter, &Emitter(0, 1));
    Click(10, 65);
    EXPECT_EQ(window.selectedSystem, 1);
    EXPECT_EQ(window.selectedEmitter, -1);
    EXPECT_EQ(g_advancedEmitDlg.currentEmitter, nullptr);
    // Below the last row nothing is selected.
    Click(10, 85);
    EXPECT_EQ(window.selectedRow, 3);
}

TEST_F(EmitterWindowTest, MarkerColumnTogglesSystemsAndEmitters)
{
    TwoSystems();
    Open(200);
    Click(149, 5);
    EXPECT_EQ(Row(0).flags & kAttachmentEnabled, 0);
    // With its flag off, the system is passed over and its emitters stay at -1.
    RestartAllParticleSystems(window.selectedSystem, 1.0f);
    EXPECT_EQ(Emitter(0, 0).emitterId, -1);
    EXPECT_EQ(window.selectedRow, 1); // the marker column leaves the selection

    GetGlobalClock().Reset(7.0f);
    // The emitter's own marker starts it even though its system is off, and the start time comes
    // from the global clock, set to 7 just before.
    Click(150, 25);
    // Kept apart because stopping resets the record to -1, while the stopped emitter can still be
    // looked up by its old id.
    const std::int32_t id = Emitter(0, 0).emitterId;
    ASSERT_TRUE(EmitterExists(id));
    EXPECT_EQ(FindEmitter(id)->cycleStartTime, 7.0f);
    EXPECT_STREQ(FindEmitter(id)->NameAt(1), "s");
    Click(150, 25);
    EXPECT_EQ(Emitter(0, 0).emitterId, -1);
    EXPECT_TRUE(FindEmitter(id)->IsStopped());
    Click(150, 25);
    EXPECT_NE(Emitter(0, 0).emitterId, -1);
}

TEST_F(EmitterWindowTest, WheelScrollsWholeNotches)
{
    MakeRows(std::vector<std::string>(10, "s"));
    Open(60);
    // 60 pixels hold 3 rows of 20, and 10 rows less 3 leave 7 as the last scroll position.
    EXPECT_EQ(window.fullRows, 3);
    EXPECT_EQ(window.maxScroll, 7);
    Wheel(-120);
    EXPECT_EQ(window.scrollPosition, 1);
    // Half a notch does not move the list.
    Wheel(-60);
    EXPECT_EQ(window.scrollPosition, 1);
    Wheel(-360);
    EXPECT_EQ(window.scrollPosition, 4);
    Wheel(120);
    EXPECT_EQ(window.scrollPosition, 3);
    // Ten notches from 3 would reach 13, so the position is held at 7.
    Wheel(-1200);
    EXPECT_EQ(window.scrollPosition, 7);
    // A page is the 3 full rows: 7 - 3 = 4.
    window.OnVScroll(SB_PAGEUP, 0, nullptr);
    EXPECT_EQ(window.scrollPosition, 4);
    window.OnVScroll(SB_THUMBTRACK, 99, nullptr);
    EXPECT_EQ(window.scrollPosition, 7);
    window.OnVScroll(SB_LINEUP, 0, nullptr);
    EXPECT_EQ(window.scrollPosition, 6);
    // A click counts rows from the scroll position.
    Click(10, 5);
    EXPECT_EQ(window.selectedRow, 6);
}

TEST_F(EmitterWindowTest, WidthStaysFixedAndEmptyListsDisableTheBar)
{
    Open(100);
    EXPECT_EQ(window.rowCount, 0);
    EXPECT_EQ(window.selectedSystem, -1);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(Bar()->isEnabled());
    CRect before;
    window.GetWindowRect(&before);
    // Only the height may follow a resize; the second move shows that the width does not drift
    // when resizing is repeated.
    window.MoveWindow(0, 0, 300, 150);
    window.MoveWindow(0, 0, 320, 160);
    CRect after;
    window.GetWindowRect(&after);
    EXPECT_EQ(after.Width(), window.windowWidth);
    EXPECT_EQ(after.Height(), 160);

    TwoSystems();
    window.Refresh(false, true);
    EXPECT_FALSE(Bar()->isEnabled()); // every row fits
}

TEST_F(EmitterWindowTest, RowBackgroundsByKind)
{
    TwoSystems();
    Open(100);
    const QImage picture = window.GetWidget()->grab().toImage();
    // x 140 lies just left of the marker column. The heights fall into rows 0, 1 and 2, on the
    // last pixel line of row 0, and below the 80 pixels the four rows take.
    auto at = [&](int x, int y) { return picture.pixelColor(x, y).rgb() & 0xFFFFFF; };
    EXPECT_EQ(at(140, 10), Rgb(GetSysColor(COLOR_BTNSHADOW))); // system row
    EXPECT_EQ(at(140, 30), Rgb(0x808000));                      // selected emitter row
    EXPECT_EQ(at(140, 50), Rgb(GetSysColor(COLOR_MENU)));      // emitter row
    EXPECT_EQ(at(140, 19), Rgb(GetSysColor(COLOR_MENU)));      // the line under a row
    EXPECT_EQ(at(140, 90), Rgb(GetSysColor(COLOR_MENU)));      // below the last row
}

// System rows are written in the object window's text colour, as it stands
// at each paint.
TEST_F(EmitterWindowTest, SystemRowsTakeTheObjectWindowsTextColour)
{
    // The colour is a global, so it is put back at the end. An ASSERT in this test body would
    // return early and skip that.
    const COLORREF kept = g_objectWindow.txtcolor;
    TwoSystems();
    Open(100);
    const COLORREF colours[] = {0x0000FF, 0x00FF00};
    for (COLORREF colour : colours) {
        SCOPED_TRACE(colour);
        g_objectWindow.txtcolor = colour;
        window.Invalidate();
        const QImage picture = window.GetWidget()->grab().toImage();
        // Counts exact matches left of the marker column. Smoothed letter edges have mixed colours
        // and are not counted, so the check asks for more than 10 pixels rather than a fixed
        // number.
        auto countIn = [&](int top, int bottom, COLORREF c) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < kMarkerColumnX; ++x)
                    n += (picture.pixelColor(x, y).rgb() & 0xFFFFFF) == Rgb(c);
            return n;
        };
        EXPECT_GT(countIn(0, 18, colour), 10) << "the system row";
        // None of the other colour may remain, or the row would still show the text of an earlier
        // paint.
        EXPECT_EQ(countIn(0, 18, colour == colours[0] ? colours[1] : colours[0]), 0);
        // Heights 40 to 58 are row 2, the emitter that is not selected.
        EXPECT_EQ(countIn(40, 58, colour), 0) << "an emitter row keeps the window text colour";
    }
    g_objectWindow.txtcolor = kept;
}

} // namespace
