/*
 * Works each wheel or bar move out on a copy of the ListScroll, then stores the resulting
 * position, sets the bar's thumb and repaints through one helper, so that list and bar agree.
 */
#include "editor/uv/ListScrollHandlers.h"

#include "platform/mfc/Wnd.h"

namespace {

void ScrollListTo(CWnd& window, ListScroll& scroll, int position)
{
    scroll.position = position;
    window.SetScrollPos(SB_VERT, scroll.position);
    window.Invalidate();
}

} // namespace

BOOL ScrollListByWheel(CWnd& window, ListScroll& scroll, short delta)
{
    ListScroll moved = scroll;
    moved.Wheel(delta);
    ScrollListTo(window, scroll, moved.position);
    return TRUE;
}

void ScrollListByCode(CWnd& window, ListScroll& scroll, UINT code, UINT thumb)
{
    ListScroll moved = scroll;
    moved.ScrollCode(code, static_cast<int>(thumb));
    ScrollListTo(window, scroll, moved.position);
}

// Expects Fit to have run, since it compares with the new maxScroll. It does not repaint; that is
// left to the caller.
void ClampListScroll(CWnd& window, ListScroll& scroll)
{
    if (scroll.position <= scroll.maxScroll)
        return;
    scroll.position = scroll.maxScroll;
    window.SetScrollPos(SB_VERT, scroll.position);
}
