/*
 * Checks the window behaviour that views rely on: sizing corrections, presenting a front image,
 * the cursor counter, popup menus and modifier keys. The tests act on the underlying Qt widget, as
 * a user or the system would, and compare what the CWnd side reports. PresentingWindow serves the
 * sizing and painting tests: it corrects its rectangle in OnSizing and records the calls it
 * receives.
 */
#include "platform/mfc/CursorDisplay.h"
#include "platform/mfc/KeyState.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/Wnd.h"
#include "testing/QtScriptedPopupMenus.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps its client area square while the user sizes it, and presents a
// one-colour picture from its paint handler as a device would.
class PresentingWindow : public CWnd {
public:
    void OnSizing(UINT side, RECT* rect) override
    {
        sides.push_back(side);
        // The height becomes the width plus the caption height, so with equal frames around it the
        // client area comes out square.
        rect->bottom = rect->top + (rect->right - rect->left) + GetSystemMetrics(SM_CYCAPTION);
    }
    void OnPaint() override
    {
        ++paints;
        Present(paintColour);
    }
    // Writes a new image into the window's front buffer, then notifies the window. The pixels must
    // be complete before the notification, since that is what leads to the repaint.
    void Present(std::uint32_t colour)
    {
        FrontImage& front = m_hWnd->front;
        front.width = 4;
        front.height = 4;
        // One value for each of the 4 x 4 texels.
        front.pixels.assign(16, colour);
        front.pixels[0] = 0xFF000000u; // top-left texel black
        ++front.frames;
        NotifyFramePresented(m_hWnd);
    }
    std::vector<UINT> sides;
    int paints = 0;
    std::uint32_t paintColour = 0xFFFF0000u;
};

class ViewSupportTest : public testing::Test {
protected:
    void SetUp() override { TestApplication(); }
};

// Renders the widget into an image and drops the alpha byte, so results compare with plain
// 0xRRGGBB values.
std::uint32_t PixelAt(QWidget* widget, int x, int y)
{
    return widget->grab().toImage().pixelColor(x, y).rgb() & 0xFFFFFFu;
}

TEST_F(ViewSupportTest, AUserResizeReportsItsSideAndTheCorrectedRectangleApplies)
{
    PresentingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "Square", WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 100, 100, 200, 219, nullptr));
    EXPECT_TRUE(window.sides.empty()) << "placing by the program is not sizing";
    // An oblong size the sizing rule would correct; the empty list shows that MoveWindow did not
    // consult it.
    window.MoveWindow(100, 100, 300, 100);
    EXPECT_TRUE(window.sides.empty());

    // the user drags the right edge: the width changes alone
    QWidget* widget = window.GetWidget();
    const QRect g = widget->geometry();
    // Changing the Qt geometry directly goes round MoveWindow, so the window takes it for a user's
    // resize. Only the width differs, which identifies the right edge.
    widget->setGeometry(g.x(), g.y(), g.width() + 50, g.height());
    ASSERT_FALSE(window.sides.empty());
    EXPECT_EQ(window.sides.front(), WMSZ_RIGHT);
    CRect outer;
    window.GetWindowRect(&outer);
    EXPECT_EQ(outer.Height(), outer.Width() + GetSystemMetrics(SM_CYCAPTION));
    CRect client;
    window.GetClientRect(&client);
    EXPECT_EQ(client.Width(), client.Height());

    // the bottom edge
    window.sides.clear();
    const QRect h = widget->geometry();
    widget->setGeometry(h.x(), h.y(), h.width(), h.height() + 30);
    ASSERT_FALSE(window.sides.empty());
    EXPECT_EQ(window.sides.front(), WMSZ_BOTTOM);
    window.DestroyWindow();
}

TEST_F(ViewSupportTest, APresentRepaintsTheImageWithoutRunningThePaintHandler)
{
    PresentingWindow window;
    window.ShowFrontImage(true);
    ASSERT_TRUE(window.CreateEx(0, "Front", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr));
    QApplication::processEvents();
    // The number of paints on showing is left open; one is enough to have presented the red
    // picture.
    const int paintsAfterShow = window.paints;
    EXPECT_GE(paintsAfterShow, 1);
    // the picture is scaled over the client area: 4 x 4 texels, 10 pixels each
    EXPECT_EQ(PixelAt(window.GetWidget(), 35, 35), 0xFF0000u);
    // Texel 0 covers pixels 0 to 9 in both directions, so 2,2 is in the black one, while 35 / 10 =
    // 3 puts 35,35 in the last red one.
    EXPECT_EQ(PixelAt(window.GetWidget(), 2, 2), 0x000000u);

    // a present from outside (a timer frame) shows the new image only
    window.paints = 0;
    window.Present(0xFF00FF00u);
    QApplication::processEvents();
    // A second round catches a paint that the first round might have queued.
    QApplication::processEvents();
    EXPECT_EQ(window.paints, 0) << "a present must not run the paint handler again";
    // The paint handler itself presents. If a present led back to the handler, the count would
    // pass 1.
    window.GetWidget()->repaint(); // an expose: the handler runs once and presents
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(window.paints, 1);
    window.DestroyWindow();
}

TEST_F(ViewSupportTest, TheCursorHidesWhileItsCounterIsBelowZero)
{
    // Expectations are relative to the count found here, because the starting value need not be
    // zero. From 0, for example, the calls return -1, -2, -1 and 0, and the cursor is hidden until
    // the last. The calls are balanced, so the count ends where it began.
    const int start = GetCursorDisplayCount();
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(FALSE), start - 2);
    EXPECT_EQ(QGuiApplication::overrideCursor() != nullptr, start - 2 < 0);
    EXPECT_EQ(ShowCursor(TRUE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
    EXPECT_EQ(QGuiApplication::overrideCursor() != nullptr, start < 0);
}

TEST_F(ViewSupportTest, APopupMenuReturnsTheChosenCommand)
{
    ScriptedPopupMenus menus;
    // Answers are used in order: the first menu returns command 7, the second returns 0, the
    // result when nothing is chosen.
    menus.Answer(7);
    menus.Answer(0);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING | MF_CHECKED, 7, "On top");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 8, "Colour...");
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 7);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 0);
    ASSERT_EQ(menus.Shown().size(), 2u);
    ASSERT_EQ(menus.Shown()[0].size(), 3u);
    EXPECT_EQ(menus.Shown()[0][0].text, "On top");
    // MF_STRING is zero, so the recorded flags of a checked text item are MF_CHECKED alone.
    EXPECT_EQ(menus.Shown()[0][0].flags, MF_CHECKED);
    EXPECT_EQ(menus.Shown()[0][1].flags, MF_SEPARATOR);
}

TEST_F(ViewSupportTest, ModifierKeysReadAsTheLastInputLeftThem)
{
    PresentingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "Keys", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr));
    struct Case {
        Qt::KeyboardModifiers held;
        bool shift, control, alt;
    };
    // Keys held in one case must read as released in a later one, so the case without modifiers
    // comes last.
    const Case cases[] = {
        {Qt::ShiftModifier, true, false, false},
        {Qt::ControlModifier | Qt::AltModifier, false, true, true},
        {Qt::NoModifier, false, false, false},
    };
    for (const Case& c : cases) {
        QTest::mouseMove(window.GetWidget(), QPoint(5, 5));
        // The press carries the modifiers in its event; no real key is down, so the key state can
        // only come from that input.
        QTest::mousePress(window.GetWidget(), Qt::LeftButton, c.held, QPoint(5, 5));
        EXPECT_EQ(IsKeyDown(VK_SHIFT), c.shift);
        EXPECT_EQ(IsKeyDown(VK_CONTROL), c.control);
        EXPECT_EQ(IsKeyDown(VK_MENU), c.alt);
        EXPECT_EQ(GetKeyState('A'), 0);
        QTest::mouseRelease(window.GetWidget(), Qt::LeftButton, c.held, QPoint(5, 5));
    }
    window.DestroyWindow();
}

} // namespace
