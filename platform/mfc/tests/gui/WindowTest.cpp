/*
 * Checks the CWnd layer on Qt from input to output: mouse, key, wheel and timer handlers,
 * placement, painting, stretching, message boxes, titles and the clipboard. Input tests send Qt
 * events to the widget and compare the Win32-style arguments that RecordingWindow logs. Drawing
 * tests read pixels back, and message box tests queue a callback that answers the box from inside
 * its own modal loop. Helpers installed globally, such as a message box host or a clipboard
 * viewer, are locals, so each test removes them before it ends.
 */
#include "platform/mfc/Clipboard.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/QtMessageBoxHost.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/Wnd.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Logs each input call as a short line, so order and arguments can be compared together, and
// paints a fixed picture whose pixels the paint test knows.
class RecordingWindow : public CWnd {
public:
    std::vector<std::string> log;
    int timerTicks = 0;
    void OnTimer(UINT_PTR id) override
    {
        ++timerTicks;
        log.push_back("timer " + std::to_string(id));
    }
    void OnLButtonDown(UINT flags, CPoint p) override { Record("down", flags, p); }
    void OnLButtonUp(UINT flags, CPoint p) override { Record("up", flags, p); }
    void OnLButtonDblClk(UINT flags, CPoint p) override { Record("dblclk", flags, p); }
    BOOL OnMouseWheel(UINT, short delta, CPoint) override
    {
        log.push_back("wheel " + std::to_string(delta));
        // TRUE tells the caller that the wheel message was handled.
        return TRUE;
    }
    void OnKeyDown(UINT key, UINT, UINT flags) override
    {
        // KF_REPEAT in the flags separates a held key's repeats from its first press.
        log.push_back("key " + std::to_string(key) + ((flags & KF_REPEAT) ? " repeat" : ""));
    }
    void OnSize(UINT, int cx, int cy) override { size = {cx, cy}; }
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, RGB(255, 255, 255));
        CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
        dc.SelectObject(&dotted);
        dc.MoveTo(0, 5);
        // The line covers x = 0 to 9; the end point 10 is not drawn.
        dc.LineTo(10, 5);
        CBrush red(RGB(255, 0, 0));
        // Covers columns 20 to 23 and rows 20 to 22, for right = 24 and bottom = 23 are left out.
        dc.FillRect(CRect(20, 20, 24, 23), &red);
    }
    CSize size;

private:
    // Writes the handler, the flags and the client position, as in "down 5 5,6".
    void Record(const char* what, UINT flags, CPoint p)
    {
        log.push_back(std::string(what) + " " + std::to_string(flags) + " " + std::to_string(p.x) + ","
                      + std::to_string(p.y));
    }
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override { TestApplication(); }
};

TEST_F(WindowTest, MouseKeysAndWheelArriveWithWin32Arguments)
{
    RecordingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "Test", WS_CAPTION | WS_VISIBLE, 10, 10, 200, 150, nullptr));
    QWidget* widget = window.GetWidget();
    QTest::mousePress(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    // Local and global positions differ by 10, so the logged 7,8 proves that the handler gets
    // client coordinates.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(7, 8), QPointF(17, 18), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &doubleClick);
    // The angle delta of -240 is two notches of 120 towards the user and must arrive as one call
    // with the full amount.
    QWheelEvent wheel(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), false);
    // The same key again, with Qt's auto-repeat flag set; this must become KF_REPEAT.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), true);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &repeat);
    // MK_LBUTTON is 1 and MK_SHIFT is 4, so pressing with Shift gives 5. Key 69 is the code of the
    // capital letter E, although the event's text is a small one.
    std::vector<std::string> expected = {
        "down 5 5,6", // MK_LBUTTON | MK_SHIFT
        "up 4 5,6",   // the button is up again, Shift still down
        "dblclk 1 7,8",
        "wheel -240",
        "key 69",
        "key 69 repeat",
    };
    std::vector<std::string> got;
    for (const std::string& line : window.log) {
        // Keeps the lines that do not begin with "timer", so a tick could not upset the order of
        // the input.
        if (line.rfind("timer", 0) != 0)
            got.push_back(line);
    }
    EXPECT_EQ(got, expected);
    window.DestroyWindow();
}

TEST_F(WindowTest, ATimerFiresWithItsIdUntilKilled)
{
    RecordingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "Timer", WS_CAPTION, 0, 0, 50, 50, nullptr));
    EXPECT_EQ(window.SetTimer(1, 40), 1u);
    // Waits for two ticks, which shows that the timer repeats, and gives up after 2000 ms. The
    // window reaches the condition through the void pointer.
    ASSERT_TRUE(ProcessEventsUntil([](void* w) { return static_cast<RecordingWindow*>(w)->timerTicks >= 2; },
                                   &window, 2000));
    EXPECT_EQ(window.log.back(), "timer 1");
    EXPECT_TRUE(window.KillTimer(1));
    int ticks = window.timerTicks;
    // 100 ms is more than two periods of 40 ms, so a timer still running would have ticked again.
    QTest::qWait(100);
    EXPECT_EQ(window.timerTicks, ticks);
    window.DestroyWindow();
}

TEST_F(WindowTest, PlacementUsesTheOuterRectangleAndTheClientArea)
{
    RecordingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "Placed", WS_CAPTION | WS_THICKFRAME, 100, 50, 300, 200, nullptr));
    const ScreenMetrics& m = GetScreenMetrics();
    CRect outer, client;
    window.GetWindowRect(&outer);
    window.GetClientRect(&client);
    // Position 100,50 and size 300 x 200 give the edges 400 and 250: the size passed to CreateEx
    // is that of the outer rectangle.
    EXPECT_EQ(outer, CRect(100, 50, 400, 250));
    EXPECT_EQ(client.Width(), 300 - 2 * m.frameWidth);
    // The frame counts at top and bottom but the caption only once.
    EXPECT_EQ(client.Height(), 200 - m.captionHeight - 2 * m.frameHeight);
    CPoint origin(0, 0);
    window.ClientToScreen(&origin);
    EXPECT_EQ(origin, CPoint(100 + m.frameWidth, 50 + m.captionHeight + m.frameHeight));
    // the handle mirrors the window, and the win32 calls move it
    RECT handleRect;
    ::GetWindowRect(window.GetSafeHwnd(), &handleRect);
    EXPECT_EQ(CRect(handleRect), outer);
    ::MoveWindow(window.GetSafeHwnd(), 10, 20, 200, 100, FALSE);
    window.GetWindowRect(&outer);
    EXPECT_EQ(outer, CRect(10, 20, 210, 120));
    window.DestroyWindow();
}

TEST_F(WindowTest, PaintDrawsThroughTheDcWithGdiRules)
{
    RecordingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "Paint", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr));
    // A popup without a frame has its client origin at the widget's corner, so handler coordinates
    // can be used on the picture directly.
    QImage picture = window.GetWidget()->grab().toImage();
    auto at = [&](int x, int y) { return picture.pixelColor(x, y).rgb() & 0xFFFFFF; };
    // the dotted line: every other pixel, the end point left out
    EXPECT_EQ(at(0, 5), 0x000000u);
    EXPECT_EQ(at(1, 5), 0xFFFFFFu);
    EXPECT_EQ(at(2, 5), 0x000000u);
    // An even x would be black by the dot pattern, so white here shows that the end point is
    // really left out.
    EXPECT_EQ(at(10, 5), 0xFFFFFFu);
    // FillRect leaves out the right and bottom edges
    EXPECT_EQ(at(23, 22), 0xFF0000u);
    EXPECT_EQ(at(24, 22), 0xFFFFFFu);
    EXPECT_EQ(at(23, 23), 0xFFFFFFu);
    window.DestroyWindow();
}

TEST_F(WindowTest, MemoryDcStretchesWithNearestNeighbour)
{
    CBitmap source;
    source.CreateBitmap(2, 1);
    source.image.setPixelColor(0, 0, QColor(255, 0, 0));
    source.image.setPixelColor(1, 0, QColor(0, 0, 255));
    CBitmap target;
    target.CreateBitmap(8, 2);
    {
        CDC from, to;
        from.CreateCompatibleDC(nullptr);
        to.CreateCompatibleDC(nullptr);
        from.SelectObject(&source);
        to.SelectObject(&target);
        to.SetStretchBltMode(COLORONCOLOR);
        // Two source pixels spread over eight columns: 0 to 3 are red and 4 to 7 blue. Columns 3
        // and 4 are checked because blending would show first at that border.
        to.StretchBlt(0, 0, 8, 2, &from, 0, 0, 2, 1);
        EXPECT_EQ(to.GetPixel(3, 1), RGB(255, 0, 0));
        EXPECT_EQ(to.GetPixel(4, 0), RGB(0, 0, 255));
    }
    EXPECT_EQ(target.image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(target.image.pixelColor(7, 1), QColor(0, 0, 255));
}

TEST_F(WindowTest, TheQtHostShowsTheExactBoxAndReturnsTheButtonClicked)
{
    QtMessageBoxHost host;
    // The earlier host is kept and put back below, since this one ends with the test.
    MessageBoxHost* previous = SetMessageBoxHost(&host);
    struct Seen {
        QString text, caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
    } seen;
    // MessageBoxA does not return until the box is answered, so the callback must be queued
    // beforehand; it runs in the box's event loop.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Everything is copied before the click, which closes the box.
        seen = {box->text(), box->windowTitle(), box->icon(), static_cast<int>(box->buttons().size())};
        box->button(QMessageBox::No)->click();
    });
    int answer = MessageBoxA(nullptr, "Do you want to save all changed textures?", "Save Textures Confirmation",
                             MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
    SetMessageBoxHost(previous);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(seen.text, QStringLiteral("Do you want to save all changed textures?"));
    EXPECT_EQ(seen.caption, QStringLiteral("Save Textures Confirmation"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    // The Yes and No buttons.
    EXPECT_EQ(seen.buttons, 2);
}

// The text of an OK box as the Qt host shows it.
QString TextTheQtHostShows(const std::string& text)
{
    QtMessageBoxHost host;
    MessageBoxHost* previous = SetMessageBoxHost(&host);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    MessageBoxA(nullptr, text.c_str(), "Dravolinth2000", MB_OK | MB_ICONEXCLAMATION);
    SetMessageBoxHost(previous);
    return shown;
}

// A box and a window title show every path with '/' and in the case it was
// written: absolute or relative, a texture or material name, a name that
// begins with a separator and matches a folder at the machine's root.
TEST_F(WindowTest, BoxesAndTitlesShowEveryPathWithSlashesAsWritten)
{
    TempDir dir;
    // The folder on disk is Sample/Models while the texts below write sample\models. A display
    // that took its spelling from the disk would fail.
    std::filesystem::create_directories(dir.Path() / "Sample" / "Models");
    const std::string folder = WindowsForm(dir.Path()) + "\\sample\\models";
    const std::string shownFolder = dir.Path().string() + "/sample/models";
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Mesh file \"\\games\\Models\\crate.msh\" is read-only. You should check-out it",
         "Mesh file \"/games/Models/crate.msh\" is read-only. You should check-out it"},
        {"Material \"" + folder + "\\crate.mtl\" could not be written: Permission denied",
         "Material \"" + shownFolder + "/crate.mtl\" could not be written: Permission denied"},
        {"Error ! Texture: tex\\gone.tga for mesh doesn't exist !",
         "Error ! Texture: tex/gone.tga for mesh doesn't exist !"},
        {"Material <Materials\\gone\\x.mtl> not found", "Material <Materials/gone/x.mtl> not found"},
        {"Texture \"crate\\crate\" is read-only. You should check-out it",
         "Texture \"crate/crate\" is read-only. You should check-out it"},
        {"\"\\Tmp\\x\" <auto>", "\"/Tmp/x\" <auto>"},
    };
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "Title", WS_CAPTION, 0, 0, 50, 50, nullptr));
    // The same text goes through a box and a title, so both must follow one rule. The window keeps
    // the original for GetWindowText.
    for (const Case& c : cases) {
        EXPECT_EQ(TextTheQtHostShows(c.text).toStdString(), c.shown);
        window.SetWindowText(c.text.c_str());
        EXPECT_EQ(window.GetWidget()->windowTitle().toStdString(), c.shown);
        EXPECT_EQ(window.GetWindowText(), c.text) << "the title as set";
    }
    window.DestroyWindow();
}

class ClipboardViewer : public CWnd {
public:
    int changes = 0;
    void OnDrawClipboard() override { ++changes; }
};

TEST_F(WindowTest, AClipboardPictureGoesOutAndComesBackAsADib)
{
    ClipboardViewer viewer;
    // Registered before the copy, so the change made below is reported to this window.
    SetClipboardViewer(&viewer);
    CBitmap picture;
    picture.CreateBitmap(3, 2);
    picture.image.setPixelColor(0, 0, QColor(10, 20, 30));   // top left
    picture.image.setPixelColor(2, 1, QColor(200, 100, 50)); // bottom right
    // The Win32 order: open, empty, set, close.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_TRUE(SetClipboardBitmap(picture));
    CloseClipboard();
    // Gives the clipboard's change notification a chance to arrive. More than one may come, so the
    // check below asks for at least one.
    QApplication::processEvents();
    EXPECT_GE(viewer.changes, 1);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_PALETTE));
    std::vector<BYTE> dib = GetClipboardDib();
    ASSERT_EQ(dib.size(), 40u + 2 * 12); // two rows of 9 bytes padded to 12
    // A DIB starts with a 40-byte header: its own size at offset 0, width at 4, height at 8 and
    // bits per pixel at 14. The tests read the low byte of each, enough for values this small.
    EXPECT_EQ(dib[0], 40);
    EXPECT_EQ(dib[4], 3);  // width
    EXPECT_EQ(dib[8], 2);  // height: rows from the bottom
    EXPECT_EQ(dib[14], 24);
    // Rows are stored bottom first, so the lower row follows the header directly and the top row
    // starts 12 bytes later.
    const BYTE* bottom = dib.data() + 40;
    const BYTE* top = dib.data() + 40 + 12;
    EXPECT_EQ(top[0], 30); // B G R
    EXPECT_EQ(top[1], 20);
    EXPECT_EQ(top[2], 10);
    // The third pixel starts at byte 2 * 3 = 6 with its blue value; its red is two bytes further
    // on.
    EXPECT_EQ(bottom[6], 50);
    EXPECT_EQ(bottom[8], 200);
    // Takes the viewer out of the chain while it still exists, for it is a local of this test.
    ChangeClipboardChain(&viewer, nullptr);
}

} // namespace
