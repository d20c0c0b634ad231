/*
 * Checks on a real X11 desktop how framework windows get on with a window manager: the frame boxes
 * they ask for, where their frames end up, how they stack and which close requests they obey. The
 * window manager is another process that answers in its own time, so the tests act on a CWnd, wait
 * with WaitForDesktop until the desktop shows the result, and then compare it with what the CWnd
 * reports. The fixture sets up the application and the sample resources and provides a window that
 * can own others. The tests need Qt's xcb platform and stop in SetUp on any other.
 */
#include "SampleResources.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/QtMessageBoxHost.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/MessageBox.h"
#include "testing/QtDesktop.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Templates of the sample resource script.
constexpr UINT kSampleDialog = 130; // caption and system menu
constexpr UINT kPlainDialog = 131;  // caption only

// _MOTIF_WM_HINTS words.
enum : std::uint32_t {
    // Two separate sets of bits whose values overlap: the names down to kCloses go into the
    // functions word, those from kBorder on into the decorations word. The value 4 is kMoves in
    // the first and kHandle in the second, so the sets must not be mixed.
    kMoves = 4,
    kResizes = 2,
    kMinimises = 8,
    kMaximises = 16,
    kCloses = 32,
    kBorder = 2,
    kHandle = 4,
    kTitle = 8,
    kMenu = 16,
    kMinimiseBox = 32,
    kMaximiseBox = 64,
};

// Counts the close requests that reach a widget.
class CloseRequests : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++count;
        // False lets the event go on to the widget, so the window still decides about the request;
        // a refused one is counted as well.
        return false;
    }
};

class WindowManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&SampleResources());
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // an X server behind it.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tools/desktop-session";
    }
    void TearDown() override { SetResourceModule(nullptr); }

    // Shows the window and waits until the window manager framed it.
    static bool ShowFramed(CWnd& window)
    {
        window.ShowWindow(SW_SHOW);
        // Showing the window only starts the framing, which is why the result is polled for and
        // not read at once.
        return WaitForDesktop([&] { return FramedByWindowManager(window.GetWidget()); });
    }
    // ... and until its frame is where the window says it is.
    static bool ShowPlaced(CWnd& window)
    {
        return ShowFramed(window) && WaitForDesktop([&] { return Settled(window); });
    }
    // Compares the frame as drawn on the screen with the window's own rectangle, both written as
    // text such as "300,200 300x200", that is position and then size.
    static bool Settled(const CWnd& window)
    {
        RECT rect;
        window.GetWindowRect(&rect);
        return PlaceText(FrameOnScreen(window.GetWidget())) == PlaceText(rect);
    }

    // A member of the fixture, so it outlives the windows that a test body creates locally and may
    // hand to it as their owner.
    CWnd owner;
};

// Runs through styles with and without a system menu, a resizable border and CS_NOCLOSE. The hints
// are read twice, after the first show and after the window went on top, and then a close request
// is sent to see whether the behaviour agrees with them.
TEST_F(WindowManagerTest, TheFrameAsksForTheBoxesOfItsStylesAndOnlyACloseBoxCloses)
{
    struct Case {
        const char* name;
        DWORD style;
        UINT classStyle;
        bool owned;
        std::uint32_t functions;
        std::uint32_t decorations;
    };
    // The close function is expected only for a system menu in a class without CS_NOCLOSE. The
    // last case shows that minimise and maximise styles count for nothing without a system menu.
    const Case cases[] = {
        {"tool window of a class without close", WS_CAPTION | WS_THICKFRAME, CS_DBLCLKS | CS_NOCLOSE, true,
         kMoves | kResizes, kBorder | kTitle | kHandle},
        {"overlapped window", WS_OVERLAPPEDWINDOW, CS_DBLCLKS, false,
         kMoves | kResizes | kMinimises | kMaximises | kCloses,
         kBorder | kTitle | kHandle | kMenu | kMinimiseBox | kMaximiseBox},
        {"system menu only", WS_CAPTION | WS_SYSMENU, CS_DBLCLKS, true, kMoves | kCloses, kBorder | kTitle | kMenu},
        {"system menu of a class without close", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CS_NOCLOSE, false,
         kMoves | kMinimises, kBorder | kTitle | kMenu | kMinimiseBox},
        {"boxes without a system menu", WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, CS_DBLCLKS, false, kMoves,
         kBorder | kTitle},
    };
    ASSERT_TRUE(owner.CreateEx(0, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, c.name, c.style, 100, 100, 300, 200, c.owned ? &owner : nullptr, 0,
                                    c.classStyle));
        ASSERT_TRUE(ShowFramed(window));
        // The first word says that the functions and decorations words are both in use. For the
        // tool window the whole list is 3, 6 (4 + 2), 14 (2 + 8 + 4), 0, 0.
        const std::vector<std::uint32_t> expected{1 | 2, c.functions, c.decorations, 0, 0};
        EXPECT_EQ(XProperty(XWindowOf(window.GetWidget()), "_MOTIF_WM_HINTS"), expected);

        // Qt writes its own hints when the window goes on top
        window.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ASSERT_TRUE(WaitForDesktop([&] { return HasWindowState(window.GetWidget(), "_NET_WM_STATE_ABOVE"); }));
        EXPECT_EQ(XProperty(XWindowOf(window.GetWidget()), "_MOTIF_WM_HINTS"), expected);

        CloseRequests requests;
        window.GetWidget()->installEventFilter(&requests);
        AskToClose(window.GetWidget());
        // Waiting for the request to arrive tells a refusal from a request that is still on its
        // way.
        ASSERT_TRUE(WaitForDesktop([&] { return requests.count > 0; }));
        // Must hold in both directions: the window is gone if the close function was granted, and
        // still there if it was not.
        EXPECT_EQ(window.IsWindow() == FALSE, (c.functions & kCloses) != 0);
        if (window.IsWindow())
            window.DestroyWindow();
    }
}

// Makes the race happen on purpose: the window is moved twice, and a notice of the first move is
// delivered after the second. The last place, 300,200, has to win.
TEST_F(WindowManagerTest, ALateNoticeOfAnEarlierPlaceDoesNotUndoTheLastMove)
{
    CWnd window;
    {
        // the window manager waits, so its notice of the middle place reaches
        // the window after the last move and before the frame is drawn
        const ServerGrab grab;
        ASSERT_TRUE(window.CreateEx(0, "Moved", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr));
        window.MoveWindow(600, 400, 300, 200, TRUE);
        // The geometry to be repeated later, taken while the widget stands at 600,400.
        const QRect middle = window.GetWidget()->geometry();
        window.MoveWindow(300, 200, 300, 200, TRUE);
        SendMoveNotice(window.GetWidget(), middle);
        // Proves that the widget really took in the stale place; otherwise the check below could
        // pass without testing anything.
        ASSERT_TRUE(WaitForDesktop([&] { return window.GetWidget()->geometry() == middle; }));
    }
    // The grab has ended with the block, so the window manager can now frame the window. Exposure
    // is awaited too, since WndWidget handles the drawn frame at its Expose event.
    EXPECT_TRUE(WaitForDesktop([&] {
        return FramedByWindowManager(window.GetWidget()) && window.GetWidget()->windowHandle()->isExposed() &&
               PlaceText(FrameOnScreen(window.GetWidget())) == "300,200 300x200" && Settled(window);
    })) << PlaceText(FrameOnScreen(window.GetWidget()));
}

// Sends the same close request to a dialog with a system menu and to one without.
TEST_F(WindowManagerTest, ADialogClosesByTheWindowManagerOnlyWithASystemMenu)
{
    struct Case {
        UINT templateId;
        bool closes;
    };
    const Case cases[] = {{kSampleDialog, true}, {kPlainDialog, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateId);
        CDialog dialog(c.templateId);
        ASSERT_TRUE(dialog.Create(c.templateId));
        ASSERT_TRUE(ShowFramed(dialog));
        CloseRequests requests;
        dialog.GetWidget()->installEventFilter(&requests);
        AskToClose(dialog.GetWidget());
        ASSERT_TRUE(WaitForDesktop([&] { return requests.count > 0; }));
        // a closed modeless dialog is hidden by its Cancel
        EXPECT_EQ(dialog.IsWindowVisible() == FALSE, c.closes);
        // Needed in both cases, as a dialog closed by its Cancel is hidden but still exists.
        dialog.DestroyWindow();
    }
}

// Checks that the rectangle given to CreateEx and to MoveWindow is that of the whole frame, not of
// the area inside it, for frames of different kinds.
TEST_F(WindowManagerTest, APlacementIsTheOuterFrameTheWindowManagerDraws)
{
    struct Case {
        const char* name;
        DWORD style;
        RECT first;
        RECT second;
    };
    const Case cases[] = {
        {"sizable tool window", WS_CAPTION | WS_THICKFRAME, {200, 150, 508, 478}, {40, 60, 440, 360}},
        {"window with a system menu", WS_CAPTION | WS_SYSMENU, {600, 300, 900, 500}, {610, 320, 710, 420}},
        {"popup without a caption", WS_POPUP, {50, 700, 250, 800}, {60, 710, 160, 760}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd window;
        // CreateEx takes a size, so it is worked out from the corners: 200,150 to 508,478 gives
        // 308 by 328.
        ASSERT_TRUE(window.CreateEx(0, c.name, c.style, c.first.left, c.first.top, c.first.right - c.first.left,
                                    c.first.bottom - c.first.top, nullptr, 0, CS_DBLCLKS | CS_NOCLOSE));
        ASSERT_TRUE(ShowPlaced(window)) << PlaceText(FrameOnScreen(window.GetWidget()));
        EXPECT_EQ(PlaceText(FrameOnScreen(window.GetWidget())), PlaceText(c.first));
        window.MoveWindow(c.second);
        // Moving a shown window goes through the window manager, so both its frame and the
        // window's own rectangle are awaited.
        EXPECT_TRUE(WaitForDesktop([&] {
            return PlaceText(FrameOnScreen(window.GetWidget())) == PlaceText(c.second) && Settled(window);
        })) << PlaceText(FrameOnScreen(window.GetWidget()));
        RECT rect;
        window.GetWindowRect(&rect);
        EXPECT_EQ(PlaceText(rect), PlaceText(c.second));
        window.DestroyWindow();
    }
}

// Changing the stacking of a visible window must neither move it nor replace its native window.
TEST_F(WindowManagerTest, OnTopAndBackKeepThePlaceAndTheWindow)
{
    CWnd window;
    const RECT place{300, 200, 608, 528};
    ASSERT_TRUE(window.CreateEx(0, "3D", WS_CAPTION | WS_THICKFRAME, place.left, place.top, 308, 328, nullptr, 0,
                                CS_DBLCLKS | CS_NOCLOSE));
    ASSERT_TRUE(ShowPlaced(window));
    const std::uint32_t native = XWindowOf(window.GetWidget());
    // Going on top a second time checks the way back from the ordinary order as well as the first
    // change.
    for (const CWnd* order : {&CWnd::wndTopMost, &CWnd::wndNoTopMost, &CWnd::wndTopMost}) {
        const bool above = order == &CWnd::wndTopMost;
        SCOPED_TRACE(above ? "on top" : "not on top");
        window.SetWindowPos(order, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // The state and the place are awaited together, because one can be right before the other.
        ASSERT_TRUE(WaitForDesktop(
            [&] { return HasWindowState(window.GetWidget(), "_NET_WM_STATE_ABOVE") == above && Settled(window); }));
        // The same X window id shows that the native window was kept, unlike after a hide and show
        // in the next test.
        EXPECT_EQ(XWindowOf(window.GetWidget()), native);
        EXPECT_EQ(PlaceText(FrameOnScreen(window.GetWidget())), PlaceText(place));
        EXPECT_TRUE(window.IsWindowVisible());
    }
}

// Changes the stacking, then hides and shows the window, so that the frame hints, the on-top state
// and the place all have to survive the change of native window.
TEST_F(WindowManagerTest, AWindowShownAgainAfterOnTopKeepsItsBoxesItsStateAndItsPlace)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "3D", WS_CAPTION | WS_THICKFRAME, 300, 200, 308, 328, nullptr, 0,
                                CS_DBLCLKS | CS_NOCLOSE));
    ASSERT_TRUE(ShowPlaced(window));
    // The numbers are 3, 6, 14, 0, 0: moving and resizing but no close box, because of CS_NOCLOSE.
    const std::vector<std::uint32_t> boxes{1 | 2, kMoves | kResizes, kBorder | kTitle | kHandle, 0, 0};
    struct Case {
        const CWnd* order;
        RECT place;
    };
    const Case cases[] = {{&CWnd::wndTopMost, {500, 100, 808, 428}}, {&CWnd::wndNoTopMost, {200, 300, 508, 628}}};
    for (const Case& c : cases) {
        const bool above = c.order == &CWnd::wndTopMost;
        SCOPED_TRACE(above ? "on top" : "not on top");
        window.SetWindowPos(c.order, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        window.ShowWindow(SW_HIDE);
        // The old frame must be gone first, or the wait after the next show could be satisfied by
        // it.
        ASSERT_TRUE(WaitForDesktop([&] { return !FramedByWindowManager(window.GetWidget()); }));
        // Qt's xcb layer makes the window anew at this show
        ASSERT_TRUE(ShowPlaced(window));
        EXPECT_EQ(HasWindowState(window.GetWidget(), "_NET_WM_STATE_ABOVE"), above);
        // written again once the new window is exposed
        EXPECT_TRUE(WaitForDesktop([&] { return XProperty(XWindowOf(window.GetWidget()), "_MOTIF_WM_HINTS") == boxes; }))
            << testing::PrintToString(XProperty(XWindowOf(window.GetWidget()), "_MOTIF_WM_HINTS"));
        // A further move checks that the new native window still follows the program's placements.
        window.MoveWindow(c.place);
        EXPECT_TRUE(WaitForDesktop([&] {
            return PlaceText(FrameOnScreen(window.GetWidget())) == PlaceText(c.place) && Settled(window);
        })) << PlaceText(FrameOnScreen(window.GetWidget()));
    }
}

// Runs `open` (which shows a modal window and waits for it) and, once the
// modal window is up, checks that it lies above `topmost` and closes it.
void ExpectModalAbove(CWnd& topmost, const std::function<void()>& open)
{
    bool above = false;
    // Queued before open() blocks; the modal window's own event loop then runs the lambda.
    QTimer::singleShot(0, [&] {
        // Looked up anew at each poll, because the modal window may not be up when the timer
        // fires.
        auto modal = [] { return QApplication::activeModalWidget(); };
        above = WaitForDesktop([&] {
            return modal() && FramedByWindowManager(modal()) && StackedAbove(modal(), topmost.GetWidget());
        });
        QWidget* window = modal();
        // Closes the window even if the check failed, since open() does not return until it is
        // closed. Framework dialogs end through EndDialog, Qt's own through reject.
        if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(window)))
            dialog->EndDialog(IDCANCEL);
        else if (auto* qdialog = qobject_cast<QDialog*>(window))
            qdialog->reject();
    });
    open();
    EXPECT_TRUE(above);
}

// Opens the kinds of modal windows in turn over a large window that stays on top, where one
// stacked in the ordinary way would be hidden.
TEST_F(WindowManagerTest, ModalWindowsOpenAboveTheTopmostWindows)
{
    ASSERT_TRUE(owner.CreateEx(0, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr));
    AfxSetMainWnd(&owner);
    ASSERT_TRUE(ShowFramed(owner));
    CWnd topmost;
    ASSERT_TRUE(topmost.CreateEx(WS_EX_TOPMOST, "On top", WS_CAPTION | WS_THICKFRAME, 100, 100, 1200, 900, nullptr,
                                 0, CS_DBLCLKS | CS_NOCLOSE));
    ASSERT_TRUE(ShowFramed(topmost));
    // The on-top state has to be in force before the first dialog opens, or the comparison of the
    // stacking would prove nothing.
    ASSERT_TRUE(WaitForDesktop([&] { return HasWindowState(topmost.GetWidget(), "_NET_WM_STATE_ABOVE"); }));
    QtMessageBoxHost boxes;
    // The host is a local object, so the previous one is put back at the end, before this one is
    // destroyed.
    MessageBoxHost* previous = SetMessageBoxHost(&boxes);

    // The openers block until their window is closed, which ExpectModalAbove relies on.
    const struct {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"file dialog", [] { CFileDialog(TRUE, nullptr, nullptr, 0, "Meshes (*.msh)|*.msh||").DoModal(); }},
        {"colour dialog", [] { CColorDialog(RGB(1, 2, 3), CC_FULLOPEN).DoModal(); }},
        {"folder browser",
         [] {
             std::string folder;
             BrowseForFolder(nullptr, "Folder", folder);
         }},
        {"message box", [] { MessageBoxA(nullptr, "Question", "Caption", MB_OKCANCEL); }},
        {"modal dialog", [] { CDialog(kSampleDialog).DoModal(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectModalAbove(topmost, c.open);
    }

    SetMessageBoxHost(previous);
    AfxSetMainWnd(nullptr);
}

} // namespace
