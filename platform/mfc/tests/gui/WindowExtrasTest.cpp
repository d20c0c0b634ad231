/*
 * Checks window behaviour beyond the basics: a window's veto over its own placement, Tab and
 * scroll bar input, outer rectangles computed from a style, and pen state on a memory DC.
 * FixedWidthWindow forces one width and logs its input, so the tests can change the window from
 * the program or through Qt and see what reached it.
 */
#include "platform/mfc/DC.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndExtraHandlers.h"
#include "platform/win32/WindowMetrics.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Keeps a width of 150 and records Tab keys and moves over its scroll bar.
class FixedWidthWindow : public CWnd, public CWndExtraHandlers {
public:
    // Receives the proposed placement before it applies, and the edited width is what the window
    // gets. Height and position pass unchanged.
    void OnWindowPosChanging(WINDOWPOS* pos) override
    {
        ++placements;
        pos->cx = 150;
    }
    void OnNcMouseMove(UINT hitTest, CPoint) override { log.push_back("nc " + std::to_string(hitTest)); }
    void OnKeyDown(UINT key, UINT, UINT) override { log.push_back("key " + std::to_string(key)); }
    int placements = 0;
    std::vector<std::string> log;
};

class WindowExtrasTest : public testing::Test {
protected:
    void SetUp() override { TestApplication(); }
};

} // namespace

TEST_F(WindowExtrasTest, PlacementChangesGoThroughTheWindowsRule)
{
    FixedWidthWindow window;
    ASSERT_TRUE(window.CreateEx(0, "Fixed", WS_CAPTION | WS_THICKFRAME | WS_VSCROLL | WS_VISIBLE, 10, 10, 300, 200, nullptr));
    RECT rect;
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 150);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    // Asks for 90 x 240: the rule replaces the width by 150 and leaves the height alone.
    window.MoveWindow(10, 10, 90, 240);
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 150);
    EXPECT_EQ(rect.bottom - rect.top, 240);
    // a resize from outside the program is put right afterwards
    const int before = window.placements;
    // Resizing the Qt widget skips MoveWindow, so the window can correct the width only after the
    // fact, once events are processed.
    window.GetWidget()->resize(400, 100);
    QApplication::processEvents();
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 150);
    // A higher count shows that the rule was consulted again.
    EXPECT_GT(window.placements, before);
    window.DestroyWindow();
}

TEST_F(WindowExtrasTest, TabAndScrollBarMovesReachThePlainWindow)
{
    FixedWidthWindow window;
    ASSERT_TRUE(window.CreateEx(0, "Keys", WS_CAPTION | WS_VSCROLL | WS_VISIBLE, 10, 10, 150, 200, nullptr));
    window.SetFocus();
    // Qt normally uses Tab to move the focus; here it must arrive as an ordinary key.
    QTest::keyClick(window.GetWidget(), Qt::Key_Tab);
    ASSERT_FALSE(window.log.empty());
    EXPECT_EQ(window.log.back(), "key " + std::to_string(VK_TAB));
    auto* bar = window.GetWidget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    // The scroll bar is a child widget that gets the mouse itself, yet the window must hear of the
    // move as one over its non-client area.
    QTest::mouseMove(bar, QPoint(bar->width() / 2, bar->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(window.log.back(), "nc " + std::to_string(HTVSCROLL));
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), bar->width());
    window.DestroyWindow();
}

TEST_F(WindowExtrasTest, WindowRectanglesAroundADrawingArea)
{
    const ScreenMetrics& m = GetScreenMetrics();
    struct Case {
        DWORD style;
        RECT expected;
    };
    // The rectangle is a client area of 160 x 130. With a caption and sizing frame it grows by the
    // frame on each side and by the caption at the top too. A popup has no border, and a child's
    // caption style is ignored here. The client edge style passed below adds nothing in these
    // cases.
    const Case cases[] = {
        {WS_CAPTION | WS_THICKFRAME, {-m.frameWidth, -(m.captionHeight + m.frameHeight), 160 + m.frameWidth, 130 + m.frameHeight}},
        {WS_POPUP, {0, 0, 160, 130}},
        {WS_CHILD | WS_CAPTION, {0, 0, 160, 130}},
    };
    for (const Case& c : cases) {
        RECT rect{0, 0, 160, 130};
        EXPECT_TRUE(AdjustWindowRectEx(&rect, c.style, FALSE, WS_EX_CLIENTEDGE));
        EXPECT_EQ(rect.left, c.expected.left) << c.style;
        EXPECT_EQ(rect.top, c.expected.top) << c.style;
        EXPECT_EQ(rect.right, c.expected.right) << c.style;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.style;
    }
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_CAPTION, FALSE, 0));
}

TEST_F(WindowExtrasTest, LinesTakeTheSelectedPenAfterText)
{
    CBitmap target;
    target.CreateBitmap(20, 20);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // Lines and text land in this bitmap only once it is selected into the memory DC.
    dc.SelectObject(&target);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    dc.SelectObject(&red);
    dc.MoveTo(0, 2);
    dc.LineTo(19, 2);
    // Text has its own colour. Drawing it between two lines must leave the red pen in force, so
    // the line at y = 4 is red and not green.
    dc.SetTextColor(RGB(0, 255, 0));
    dc.TextOut(0, 8, "x");
    dc.MoveTo(0, 4);
    dc.LineTo(19, 4);
    dc.SelectObject(&blue);
    const POINT outline[] = {{0, 6}, {19, 6}};
    EXPECT_TRUE(dc.Polyline(outline, 2));
    // A single point makes no line, so the call reports failure.
    EXPECT_FALSE(dc.Polyline(outline, 1));
    EXPECT_EQ(dc.GetPixel(5, 2), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(5, 4), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(5, 6), RGB(0, 0, 255));
}
