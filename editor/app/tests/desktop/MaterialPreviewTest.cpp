#include "editor/app/tests/gui/EditorStartFixture.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"
#include "testing/QtDesktop.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace {

// The 3D view's client area on screen.
RECT ViewOnScreen()
{
    CRect client;
    g_3dViewWindow.GetClientRect(&client);
    g_3dViewWindow.ClientToScreen(&client);
    return client;
}

// A pixel of the crate's planks in the 3D view as the screen shows it, away
// from the lid (whose shader moves).
QRgb PlankPixel()
{
    const RECT client = ViewOnScreen();
    const LONG x = client.left + (client.right - client.left) * 3 / 5;
    const LONG y = client.top + (client.bottom - client.top) * 3 / 5;
    return ScreenPixels({x, y, x + 1, y + 1}).pixel(0, 0);
}

// What the view shows of the lid's two stages: its grey metal panel (no
// other colour of the scene has as much red with as little tint) and the
// cyan glow added over it; and whether a pixel is pure white.
struct LidPixels {
    bool panel = false;
    bool glow = false;
    bool white = false;
};

LidPixels LidPixelsShown()
{
    LidPixels lid;
    const QImage view = ScreenPixels(ViewOnScreen());
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            const QRgb p = view.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            lid.panel = lid.panel || (r >= 120 && r <= 180 && std::abs(r - g) < 10 && std::abs(g - b) < 15);
            lid.glow = lid.glow || (g > r + 60 && b > r + 60);
            lid.white = lid.white || p == qRgb(255, 255, 255);
        }
    return lid;
}

bool ViewPlaced()
{
    RECT rect;
    g_3dViewWindow.GetWindowRect(&rect);
    return FramedByWindowManager(g_3dViewWindow.GetWidget()) &&
           PlaceText(FrameOnScreen(g_3dViewWindow.GetWidget())) == PlaceText(rect);
}

} // namespace

TEST_F(SampleGameStartTest, AValueTypedIntoTheMaterialEditorShowsInThePreviewWithoutInputToTheView)
{
    ASSERT_TRUE(StartOnTheCrate());
    // the view at its place, a frame in it
    ASSERT_TRUE(WaitForDesktop(ViewPlaced));
    g_3dViewWindow.RenderFrame();
    const QRgb background = qRgb(0x30, 0x38, 0x48); // the sample's "3d color"
    ASSERT_TRUE(WaitForDesktop([&] { return PlankPixel() != background; }));
    const QRgb before = PlankPixel();

    // the crate's material is current: its ambient intensity, typed, then
    // the edit loses the focus to the next field, which writes it
    QWidget* materials = g_materialWindow.GetWidget();
    materials->activateWindow();
    ASSERT_TRUE(WaitForDesktop([materials] { return QApplication::activeWindow() == materials; }));
    QWidget* edit = g_materialWindow.GetDlgItem(IDC_AMBIENT_INTENSITY)->GetWidget();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "0.1");
    EXPECT_EQ(g_materialWindow.GetDlgItemText(IDC_AMBIENT_INTENSITY), "0.1") << "the text as typed";
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(WaitForDesktop([&] { return PlankPixel() != before; }))
        << "still " << std::hex << before;
    EXPECT_EQ(g_materialWindow.GetDlgItemText(IDC_AMBIENT_INTENSITY), "0.10");
    boxes.Answer(IDNO); // the closing question about the changed material
}

TEST_F(SampleGameStartTest, TheLidShowsItsMetalPanelWithTheGlowAddedNotWhite)
{
    ASSERT_TRUE(StartOnTheCrate());
    ASSERT_TRUE(WaitForDesktop(ViewPlaced));
    g_3dViewWindow.RenderFrame();
    LidPixels lid;
    EXPECT_TRUE(WaitForDesktop([&] {
        lid = LidPixelsShown();
        return lid.panel && lid.glow;
    })) << "panel " << lid.panel << ", glow " << lid.glow;
    EXPECT_FALSE(lid.white);
}
