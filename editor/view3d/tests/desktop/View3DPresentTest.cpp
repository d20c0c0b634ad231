/*
 * Checks that frames drawn with OpenGL reach the screen directly, without being read back into
 * memory or painted by the widget. SetUp installs the backend, starts the view and presents one
 * plain frame, and the tests then change the background colour and look for it in pixels grabbed
 * from the screen. The device's read-back counter and the window's front image show which way a
 * frame took. Settled must have returned before anything is counted, since the first expose causes
 * a repaint of its own.
 */
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/WindowLayout.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/scene/SceneRenderer.h"
#include "platform/d3d8/Backend.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/gl/GLDevice.h"
#include "platform/mfc/PresentSurface.h"
#include "platform/mfc/Resources.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceState.h"
#include "testing/QtDesktop.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Keeps the paint events from a widget: what shows then is what was
// presented. (The window system's exposes still ask for paints.)
struct PaintBlocker : QObject {
    // Returning true tells Qt that the event is dealt with, so the widget never receives it; other
    // events pass through.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Paint; }
};

// The 3D view on the OpenGL backend under a real X server: its frames go
// straight into the native surface over its client area.
class View3DPresentTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        ASSERT_EQ(GetWindowSystem(), WindowSystem::X11) << "Qt runs on X11 (tools/desktop-session)";
        SetResourceModule(&EditorResources());
        std::string error;
        ASSERT_TRUE(InstallDirect3DBackend(Direct3DBackend::OpenGL, error)) << error;
        view = std::make_unique<C3DViewWindow>();
        ASSERT_TRUE(view->CreateAtStart({120, 120, 320, 340, 1}));
        ASSERT_TRUE(view->renderer && view->renderer->deviceReady);
        // The concrete type is needed for its read-back counter; the cast gives null if another
        // backend made the device.
        device = dynamic_cast<GLDevice*>(g_renderDevice.device);
        ASSERT_NE(device, nullptr);
        g_editorCore.meshReady = 1; // a scene without a mesh: the frame is the background
        Present(0x00C03010);
        ASSERT_TRUE(Settled());
    }
    void TearDown() override
    {
        // The scene is marked not ready before the window closes, and the device state is reset
        // only once the view is gone.
        g_editorCore.meshReady = 0;
        if (view)
            view->DestroyWindow();
        view.reset();
        g_renderDevice = RenderDeviceState{};
    }

    void Present(std::uint32_t colour)
    {
        // The colour goes both to the view and to the device's clear colour, so the frame rendered
        // next is filled with it.
        view->backgroundColour = colour;
        rdSetClearColor(colour);
        view->RenderFrame();
    }
    // The client area's pixel as the screen shows it.
    QRgb ShownPixel(int x, int y) const
    {
        const QPoint at = view->GetWidget()->mapToGlobal(QPoint(x, y));
        // Window 0 is the whole screen, so the pixel is whatever lies on top there, even another
        // window.
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
        // The mask drops alpha. A failed grab gives 0, the same as black, so the tests wait for
        // colours other than black.
        return shown.isNull() ? 0 : shown.pixel(0, 0) & 0xFFFFFF;
    }
    bool Shows(std::uint32_t colour, int milliseconds = 5000)
    {
        // The callback is a plain function with a context pointer, so what it needs travels in
        // this struct, which lives until the wait returns.
        struct Wait {
            const View3DPresentTest* test;
            std::uint32_t colour;
        } wait{this, colour};
        return ProcessEventsUntil(
            [](void* context) {
                auto* w = static_cast<Wait*>(context);
                // The view must be presenting natively as well as showing the colour; a copy
                // painted by the widget would not do.
                return w->test->view->PresentsNatively() && w->test->ShownPixel(150, 150) == w->colour;
            },
            &wait, milliseconds);
    }

    // Waits until the window manager placed the view and the surface's first
    // expose (which repaints the view) has been handled: what a test counts
    // after it is its own.
    bool Settled() const
    {
        // The view knows its surface only by native handle, so the matching Qt window is searched
        // for among all windows. Without a match the answer is false and the wait goes on.
        auto surfaceExposed = [&] {
            for (QWindow* window : QGuiApplication::allWindows())
                if (dynamic_cast<PresentSurface*>(window) && window->winId() == view->GetSafeHwnd()->nativeSurface)
                    return window->isExposed();
            return false;
        };
        const bool settled = WaitForDesktop([&] {
            RECT rect;
            view->GetWindowRect(&rect);
            return FramedByWindowManager(view->GetWidget()) &&
                   PlaceText(FrameOnScreen(view->GetWidget())) == PlaceText(rect) && surfaceExposed();
        });
        QCoreApplication::processEvents(); // the repaint the expose asked for
        return settled;
    }

    TempDir dir;
    TempRegistry registry;
    std::unique_ptr<C3DViewWindow> view;
    GLDevice* device = nullptr;
};

// With paint events blocked, a new colour on the screen can only come from the presentation
// itself.
TEST_F(View3DPresentTest, FramesReachTheScreenWithoutReadBackOrRepaint)
{
    ASSERT_NE(view->GetSafeHwnd()->nativeSurface, 0u);
    ASSERT_TRUE(Shows(0xC03010));
    EXPECT_EQ(device->ReadBackCount(), 0u);
    // A width of 0 means that the front image was never filled.
    EXPECT_EQ(view->GetSafeHwnd()->front.width, 0) << "no copy into the front image";

    PaintBlocker blocker;
    view->GetWidget()->installEventFilter(&blocker);
    // Taken after the first frame is shown, so the three presents below must raise it by exactly
    // three.
    const std::uint64_t frames = view->GetSafeHwnd()->front.frames;
    for (std::uint32_t colour : {0x203040u, 0x00FF00u, 0x102030u})
        Present(colour);
    // Only the last colour is waited for; the two before it may be replaced before a grab sees
    // them.
    EXPECT_TRUE(Shows(0x102030)) << "a presented frame needs no paint of the window: " << std::hex
                                 << ShownPixel(150, 150);
    EXPECT_EQ(view->GetSafeHwnd()->front.frames, frames + 3);
    EXPECT_EQ(device->ReadBackCount(), 0u);
    view->GetWidget()->removeEventFilter(&blocker);
}

TEST_F(View3DPresentTest, ACaptureReadsTheShownFrameBackOnce)
{
    ASSERT_TRUE(Shows(0xC03010));
    IDirect3DSurface8* screen = nullptr;
    // Direct3D 8 copies the front buffer into a surface of the screen's size in this format, so
    // the view's size would not do.
    ASSERT_EQ(device->CreateImageSurface(static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN)),
                                         static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN)), D3DFMT_A8R8G8B8, &screen),
              D3D_OK);
    for (int capture = 0; capture < 2; ++capture)
        ASSERT_EQ(device->GetFrontBuffer(screen), D3D_OK);
    EXPECT_EQ(device->ReadBackCount(), 1u) << "one read-back for the frame, however often it is captured";

    // The capture is in screen coordinates, so the client area's origin is added to each pixel's
    // position.
    const POINT origin = ClientOrigin(view->GetSafeHwnd());
    D3DLOCKED_RECT locked;
    ASSERT_EQ(screen->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto pixel = [&](int x, int y) {
        // Pitch counts bytes and the pixels have four each, hence the division before stepping
        // rows.
        const auto* row = static_cast<const std::uint32_t*>(locked.pBits) + (origin.y + y) * (locked.Pitch / 4);
        return row[origin.x + x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(0, 0), 0xC03010u);
    EXPECT_EQ(pixel(150, 150), 0xC03010u);
    screen->UnlockRect();
    // CreateImageSurface handed over a reference, which is given back here after the unlock.
    screen->Release();
}

TEST_F(View3DPresentTest, AnExposedViewShowsItsLastFrameAgain)
{
    ASSERT_TRUE(Shows(0xC03010));
    // Nothing draws a new frame: the scene is not ready.
    g_editorCore.meshReady = 0;
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setAutoFillBackground(true);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, QColor(0x10, 0xE0, 0x10));
    cover.setPalette(palette);
    const QPoint corner = view->GetWidget()->mapToGlobal(QPoint(0, 0));
    // 320 x 320 from the client's corner covers the sampled pixel at (150, 150).
    cover.setGeometry(corner.x(), corner.y(), 320, 320);
    cover.show();
    // Seeing the cover's colour proves that the view was really hidden, so hiding the cover brings
    // a true expose.
    ASSERT_TRUE(Shows(0x10E010)) << "the cover is over the view";
    cover.hide();
    EXPECT_TRUE(Shows(0xC03010)) << "the kept frame comes back";
    EXPECT_EQ(device->ReadBackCount(), 0u);
}

TEST_F(View3DPresentTest, FramesReachTheWindowAfterItsTopmostStateChanges)
{
    ASSERT_TRUE(Shows(0xC03010));
    for (std::uint32_t colour : {0x2050A0u, 0xA05020u}) {
        view->ToggleTopmost(); // the window system's window is made anew
        // Presented straight after the toggle, without waiting for the desktop, so the frame has
        // to find its way to the new window.
        Present(colour);
        EXPECT_TRUE(Shows(colour)) << std::hex << colour;
    }
    EXPECT_EQ(device->ReadBackCount(), 0u);
}

} // namespace
