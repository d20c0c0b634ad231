/*
 * Copies Qt's view of the desktop into the shared ScreenMetrics. FollowScreens takes the screens
 * once and connects Qt's screen signals to TakeScreens, which rebuilds the whole list at each
 * change. NoteWindowManagerFrame adds the frame sizes, and both keep the full-screen height equal
 * to the primary work area less the caption.
 */
#include "platform/mfc/ScreenTracking.h"

#include "platform/mfc/WindowManagerHints.h"
#include "platform/win32/Window.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

RECT RectOf(const QRect& rect)
{
    // Win32 rectangles exclude their right and bottom edges, while QRect::right() is left + width
    // - 1. A screen 1920 wide at 0 gets right = 1920, not 1919.
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void TakeScreens()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    // Starting from the current metrics keeps the frame and caption sizes noted earlier.
    ScreenMetrics metrics = GetScreenMetrics();
    metrics.screens.clear();
    // The primary screen goes in first, whatever Qt's order, because NoteWindowManagerFrame takes
    // screens.front() as the primary.
    metrics.screens.push_back({RectOf(primary->geometry()), RectOf(primary->availableGeometry())});
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            metrics.screens.push_back({RectOf(screen->geometry()), RectOf(screen->availableGeometry())});
    metrics.screenWidth = primary->geometry().width();
    metrics.screenHeight = primary->geometry().height();
    metrics.fullScreenWidth = primary->availableGeometry().width();
    metrics.fullScreenHeight = primary->availableGeometry().height() - metrics.captionHeight;
    SetScreenMetrics(metrics);
}

void FollowScreen(QScreen* screen)
{
    // With qGuiApp as the context object, the connection ends with the application as well as with
    // the screen.
    QObject::connect(screen, &QScreen::geometryChanged, qGuiApp, TakeScreens);
    QObject::connect(screen, &QScreen::availableGeometryChanged, qGuiApp, TakeScreens);
}

} // namespace

void FollowScreens()
{
    if (!WindowManagerDecides())
        return;
    TakeScreens();
    for (QScreen* screen : QGuiApplication::screens())
        FollowScreen(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, qGuiApp, [](QScreen* screen) {
        // A screen plugged in later needs its own connections, or changes to its work area would
        // go unnoticed.
        FollowScreen(screen);
        TakeScreens();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, qGuiApp, TakeScreens);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, qGuiApp, TakeScreens);
}

void NoteWindowManagerFrame(const RECT& frame)
{
    // Only a frame with equal sides and a top at least as thick as its bottom is taken; other
    // shapes leave the metrics alone.
    if (!WindowManagerDecides() || frame.left != frame.right || frame.top < frame.bottom)
        return;
    ScreenMetrics metrics = GetScreenMetrics();
    metrics.frameWidth = static_cast<int>(frame.left);
    metrics.frameHeight = static_cast<int>(frame.bottom);
    // The top holds the border and the caption: top 30 and bottom 4 give a caption of 26.
    metrics.captionHeight = static_cast<int>(frame.top - frame.bottom);
    if (!metrics.screens.empty()) {
        const RECT& work = metrics.screens.front().work;
        metrics.fullScreenHeight = static_cast<int>(work.bottom - work.top) - metrics.captionHeight;
    }
    SetScreenMetrics(metrics);
}
