#include "platform/mfc/Wnd.h"

#include <QScrollBar>
#include <QWidget>

// Moves the children itself: QWidget::scroll does nothing while the window
// is hidden, which would leave them out of place after a scroll back.
void CWnd::ScrollWindow(int dx, int dy, const RECT*, const RECT*)
{
    if (!widget_ || (dx == 0 && dy == 0))
        return;
    for (QWidget* child : widget_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == vscroll_ || child == hscroll_ || child->isWindow())
            continue;
        child->move(child->pos() + QPoint(dx, dy));
    }
    widget_->update();
}
