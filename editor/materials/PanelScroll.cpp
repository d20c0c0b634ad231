/*
 * Keeps the scroll position of a window and shifts its content to match. Resize must run first,
 * since it sets the maximum that Scroll limits positions by; Reveal works out a target and leaves
 * the move to Scroll.
 */
#include "editor/materials/PanelScroll.h"

#include <algorithm>

void PanelScroll::Resize(CWnd& window, int contentHeight, int clientHeight)
{
    // Undoes the current shift, so it must use position_ before that is zeroed.
    window.ScrollWindow(0, position_);
    position_ = 0;
    window.SetScrollPos(SB_VERT, 0, FALSE);
    const int overflow = std::max(0, contentHeight - clientHeight);
    window.ShowScrollBar(SB_VERT, overflow > 0);
    window.EnableScrollBarCtrl(SB_VERT, TRUE);
    // With content of 700 and a client height of 500, the overflow is 200 and the maximum 300;
    // Scroll subtracts the page again and stops at 200.
    maximum_ = kPage + overflow;
    SCROLLINFO info;
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = maximum_;
    info.nPage = static_cast<UINT>(kPage);
    info.nPos = 0;
    window.SetScrollInfo(SB_VERT, &info, TRUE);
}

void PanelScroll::Scroll(CWnd& window, UINT code, UINT position, CWnd* bar)
{
    if (bar)
        return;
    const int old = position_;
    const int last = std::max(0, maximum_ - kPage);
    int next = old;
    switch (code) {
    case SB_LINEUP:
        if (next > 0)
            --next;
        break;
    case SB_LINEDOWN:
        if (next < last)
            ++next;
        break;
    case SB_PAGEUP: next = std::max(0, next - kPage); break;
    case SB_PAGEDOWN: next = std::min(last, next + kPage); break;
    case SB_THUMBTRACK: next = std::clamp(static_cast<int>(position), 0, last); break;
    default: return;
    }
    position_ = next;
    // Content moves against the position: from 0 to 40 it shifts by -40, upwards.
    window.ScrollWindow(0, old - next);
    window.SetScrollPos(SB_VERT, next, TRUE);
}

void PanelScroll::Reveal(CWnd& window, int top, int bottom, int clientHeight)
{
    int shift = 0;
    if (top < 0)
        shift = top;
    else if (bottom > clientHeight)
        shift = std::min(top, bottom - clientHeight);
    // At position 50, a top of -30 gives 20.
    if (shift != 0)
        Scroll(window, SB_THUMBTRACK, static_cast<UINT>(std::max(0, position_ + shift)), nullptr);
}
