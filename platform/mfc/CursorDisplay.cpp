/*
 * Keeps the display count and turns its crossings of zero into a blank Qt override cursor being
 * set or removed.
 */
#include "platform/mfc/CursorDisplay.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int g_displayCount = 0;
} // namespace

int ShowCursor(BOOL show)
{
    const bool wasShown = g_displayCount >= 0;
    g_displayCount += show ? 1 : -1;
    const bool shown = g_displayCount >= 0;
    // Qt stacks override cursors, so only a crossing may touch the stack: 0 to -1 pushes the blank
    // cursor, -1 to -2 does nothing, and -1 back to 0 pops it. Without an application object only
    // the count changes.
    if (qGuiApp && wasShown != shown) {
        if (shown)
            QGuiApplication::restoreOverrideCursor();
        else
            QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    }
    return g_displayCount;
}

int GetCursorDisplayCount()
{
    return g_displayCount;
}
