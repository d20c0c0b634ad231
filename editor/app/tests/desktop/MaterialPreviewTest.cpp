#include "editor/app/tests/gui/EditorStartFixture.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "testing/QtDesktop.h"

#include <QImage>
#include <QTest>
#include <QWidget>

namespace {

// A pixel of the crate's planks in the 3D view as the screen shows it, away
// from the lid (whose shader moves).
QRgb PlankPixel()
{
    CRect client;
    g_3dViewWindow.GetClientRect(&client);
    g_3dViewWindow.ClientToScreen(&client);
    const LONG x = client.left + client.Width() * 3 / 5, y = client.top + client.Height() * 3 / 5;
    return ScreenPixels({x, y, x + 1, y + 1}).pixel(0, 0);
}

} // namespace

TEST_F(SampleGameStartTest, AValueTypedIntoTheMaterialEditorShowsInThePreviewWithoutInputToTheView)
{
    ASSERT_TRUE(StartOnTheCrate());
    // the view at its place, a frame in it
    QWidget* view = g_3dViewWindow.GetWidget();
    ASSERT_TRUE(WaitForDesktop([&] {
        RECT rect;
        g_3dViewWindow.GetWindowRect(&rect);
        return FramedByWindowManager(view) && PlaceText(FrameOnScreen(view)) == PlaceText(rect);
    }));
    g_3dViewWindow.RenderFrame();
    const QRgb background = qRgb(0x30, 0x38, 0x48); // the sample's "3d color"
    ASSERT_TRUE(WaitForDesktop([&] { return PlankPixel() != background; }));
    const QRgb before = PlankPixel();

    // the crate's material is current: its ambient intensity, typed
    QWidget* edit = g_materialWindow.GetDlgItem(1005)->GetWidget();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "0.1");
    EXPECT_TRUE(WaitForDesktop([&] { return PlankPixel() != before; }))
        << "still " << std::hex << before;
    EXPECT_EQ(g_materialWindow.GetDlgItemText(1005), "0.1") << "the text as typed";
    boxes.Answer(IDNO); // the closing question about the changed material
}
