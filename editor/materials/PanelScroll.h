#pragma once
#include "platform/mfc/Wnd.h"

// Vertical scrolling of a tool window whose content (a divider panel's
// height) may be taller than its client area, in pixels with a page of 100.
class PanelScroll {
public:
    static constexpr int kPage = 100;

    // Back to the top, then the range 0 .. page + overflow for the client height.
    void Resize(CWnd& window, int contentHeight, int clientHeight);
    // A code of the window's own scroll bar (`bar` null); other codes, and
    // the scroll messages of child controls, change nothing.
    void Scroll(CWnd& window, UINT code, UINT position, CWnd* bar);
    // Scrolls just far enough that the rows `top` .. `bottom` (client
    // coordinates) lie in a client area `clientHeight` high; when they are
    // taller, their top is shown.
    void Reveal(CWnd& window, int top, int bottom, int clientHeight);

    int Position() const { return position_; }
    int Maximum() const { return maximum_; }

private:
    int position_ = 0;
    int maximum_ = 0;
};
