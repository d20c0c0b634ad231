/*
 * Copies Qt's global pointer position into a POINT, failing only on a null argument.
 */
#include "platform/mfc/CursorPosition.h"

#include <QCursor>

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    const QPoint at = QCursor::pos();
    point->x = at.x();
    point->y = at.y();
    return TRUE;
}
