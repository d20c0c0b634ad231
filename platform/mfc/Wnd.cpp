/*
 * Gives Win32-style window objects a body made of Qt widgets. A CWnd starts bare, gains a widget
 * through CreateEx or Attach and loses it through Detach, after which most calls return at once.
 * SyncHandle copies the widget's geometry and visibility into handle_, while QtWindowHost carries
 * changes made on a handle back to the widget. A top-level rectangle includes its frame, which is
 * assumed at the first placement and corrected by FrameDrawn when the real one is known. Qt's
 * scroll bar signals and commands are turned into the virtual handlers a derived window overrides.
 */
#include "platform/mfc/Wnd.h"

#include "platform/mfc/ControlText.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/PresentSurface.h"
#include "platform/mfc/ScreenTracking.h"
#include "platform/mfc/Text.h"
#include "platform/mfc/WindowManagerHints.h"
#include "platform/mfc/WindowMap.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/mfc/WndExtraHandlers.h"
#include "platform/mfc/WndWidget.h"
#include "platform/win32/WindowMetrics.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QVariant>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <utility>

// These serve as markers: SetWindowPos compares the topmost pair by address and reads nothing from
// them.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {

// Applies changes made through the win32 window functions to the widgets.
class QtWindowHost : public WindowHost {
public:
    // applying_ drops calls that arrive while a change is being applied, so a handler that alters
    // the window from inside MoveWindow cannot start a second round.
    void WindowChanged(HWND handle) override
    {
        CWnd* window = WindowOfHandle(handle);
        if (!window || !window->GetWidget() || applying_)
            return;
        applying_ = true;
        window->MoveWindow(handle->rect, FALSE);
        if (handle->visible != window->GetWidget()->isVisible())
            window->ShowWindow(handle->visible ? SW_SHOW : SW_HIDE);
        applying_ = false;
    }
    void WindowRepaint(HWND handle) override
    {
        // repaint() draws before it returns, where update() would leave the drawing to the event
        // loop.
        if (CWnd* window = WindowOfHandle(handle); window && window->GetWidget())
            window->GetWidget()->repaint();
    }
    void FramePresented(HWND handle) override
    {
        if (CWnd* window = WindowOfHandle(handle); window && window->GetWidget())
            window->NoteFramePresented();
    }

private:
    bool applying_ = false;
};

QtWindowHost g_host;
HCURSOR g_cursor = nullptr;

} // namespace

// m_hWnd points at the object's own handle_ member, so the handle exists for the object's whole
// life, with or without a widget.
CWnd::CWnd() : m_hWnd(&handle_)
{
    MapHandle(m_hWnd, this);
}

// Detach comes before the delete, so the destroyed handler set up in Attach finds no mapping and
// leaves this object alone. Unlike DestroyWindow, this path calls neither OnDestroy nor
// PostNcDestroy.
CWnd::~CWnd()
{
    if (widget_) {
        QWidget* widget = widget_;
        Detach();
        if (auto* forwarder = dynamic_cast<WndWidget*>(widget))
            forwarder->Forget();
        delete widget;
    }
    UnmapHandle(m_hWnd);
}

// Climbs from the widget to the nearest ancestor that has a window object, so an unmapped inner
// part of a control resolves to the window around it. A null widget gives null.
CWnd* CWnd::FromWidget(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (CWnd* window = WindowOfWidget(widget))
            return window;
    }
    return nullptr;
}

CWnd* CWnd::FromHandle(HWND window)
{
    return WindowOfHandle(window);
}

CWnd* CWnd::GetFocus()
{
    return FromWidget(QApplication::focusWidget());
}

CWnd* CWnd::GetCapture()
{
    return FromWidget(QWidget::mouseGrabber());
}

void CWnd::Attach(QWidget* widget, int id)
{
    // a wrapper that GetDlgItem made earlier lets go of the control
    if (CWnd* previous = WindowOfWidget(widget); previous && previous != this)
        previous->Detach();
    widget_ = widget;
    id_ = id;
    // A widget may carry its Win32 styles as properties; where one is missing, the style already
    // in handle_ stands.
    if (QVariant style = widget->property("winStyle"); style.isValid())
        handle_.style = static_cast<LONG>(style.toUInt());
    if (QVariant exStyle = widget->property("winExStyle"); exStyle.isValid())
        handle_.exStyle = static_cast<LONG>(exStyle.toUInt());
    MapWindow(widget, this);
    // The handler captures the widget and looks its window up at the time of destruction. It thus
    // reaches whichever CWnd holds the widget by then, or none after a Detach, where a captured
    // this could point to a deleted object.
    QObject::connect(widget, &QObject::destroyed, qApp, [widget] {
        if (CWnd* window = WindowOfWidget(widget)) {
            window->widget_ = nullptr;
            UnmapWindow(widget);
        }
    });
    SyncHandle();
}

// Lets go of the widget without deleting it. The timer table is merely cleared, so a caller must
// stop the Qt timers beforehand if the widget is to live on. Resetting the frame fields makes a
// later widget start again from an assumed frame.
void CWnd::Detach()
{
    if (widget_)
        UnmapWindow(widget_);
    widget_ = nullptr;
    vscroll_ = hscroll_ = nullptr;
    presentSurface_ = nullptr;
    timers_.clear();
    handle_.visible = false;
    handle_.host = nullptr;
    handle_.frameSet = frameKnown_ = false;
    askedRect_.reset();
}

// Brings handle_ up to date with the widget, so it has to follow a change of geometry or
// visibility. WS_VISIBLE mirrors isVisible(), which is false for a child whose parent is hidden.
void CWnd::SyncHandle()
{
    if (!widget_)
        return;
    RECT rect;
    GetWindowRect(&rect);
    RECT client;
    GetClientRect(&client);
    handle_.rect = rect;
    handle_.client = {client.right, client.bottom};
    handle_.visible = widget_->isVisible();
    if (handle_.visible)
        handle_.style |= static_cast<LONG>(WS_VISIBLE);
    else
        handle_.style &= ~static_cast<LONG>(WS_VISIBLE);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* windowName, DWORD style, int x, int y, int width, int height,
                    CWnd* parent, UINT id, UINT classStyle, long background)
{
    // An object has one widget at a time; it must be destroyed or detached before it can be
    // created again.
    if (widget_)
        return FALSE;
    // WS_VISIBLE is held back here, and the window is shown at the very end, so OnCreate can build
    // and size its contents before anything appears.
    handle_.style = static_cast<LONG>(style & ~WS_VISIBLE);
    handle_.exStyle = static_cast<LONG>(exStyle);
    classStyle_ = classStyle;
    background_ = background;
    id_ = static_cast<int>(id);
    bool child = (style & WS_CHILD) != 0;
    // A top-level window remembers its parent as owner_, which GetParent and CenterWindow use
    // later; a child finds its parent through the widget tree instead.
    owner_ = child ? nullptr : parent;
    Qt::WindowFlags flags = Qt::Widget;
    QWidget* qparent = nullptr;
    if (child) {
        qparent = parent ? parent->widget_ : nullptr;
    } else {
        flags = TopLevelFlags(parent ? Qt::Tool : Qt::Window, style, exStyle, classStyle);
        if (parent && parent->widget_)
            qparent = parent->widget_->window();
    }
    auto* widget = new WndWidget(this, qparent, flags);
    widget->DeliverTab();
    widget->setWindowTitle(ToQString(windowName));
    Attach(widget, id_);
    // The host is set after Attach, so changes made through the handle reach a widget that is
    // already mapped.
    handle_.host = &g_host;
    MakeScrollBars(style);
    if (exStyle & WS_EX_ACCEPTFILES)
        widget->setAcceptDrops(true);
    if (style & WS_DISABLED)
        widget->setEnabled(false);
    MoveWindow(x, y, width, height, FALSE);
    CREATESTRUCT create{windowName, nullptr, style, exStyle, x, y, width, height};
    // A result of -1 refuses the creation. DestroyWindow then runs the full teardown, including
    // PostNcDestroy, and no member is touched afterwards.
    if (OnCreate(&create) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CWnd::Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, windowName, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    parent, id);
}

BOOL CWnd::DestroyWindow()
{
    if (!widget_)
        return FALSE;
    // Detach clears widget_, so the pointer is kept here for the delete.
    QWidget* widget = widget_;
    for (auto& [id, timer] : timers_)
        widget->killTimer(timer);
    timers_.clear();
    // OnDestroy runs while the widget is still attached, so a handler can still read its controls.
    OnDestroy();
    Detach();
    if (auto* forwarder = dynamic_cast<WndWidget*>(widget))
        forwarder->Forget();
    delete widget;
    // Wrappers go after the widget. Deleting it destroys the child controls, and the handler from
    // Attach clears widget_ in the objects attached to them; released earlier, those wrappers
    // would delete the controls themselves.
    wrappers_.clear();
    // Kept last so that an override may delete the object.
    PostNcDestroy();
    return TRUE;
}

// Takes ownership and returns a pointer that stays good until this window is destroyed; growth of
// the vector moves the owning pointers, not the objects.
CWnd* CWnd::AdoptWrapper(std::unique_ptr<CWnd> wrapper)
{
    wrappers_.push_back(std::move(wrapper));
    return wrappers_.back().get();
}

// The same teardown as DestroyWindow without the delete, for a widget that is already being
// destroyed. The widget must still be attached, because its timers are stopped through widget_.
void CWnd::WidgetDestroyed()
{
    for (auto& [id, timer] : timers_)
        widget_->killTimer(timer);
    timers_.clear();
    OnDestroy();
    Detach();
    wrappers_.clear();
    PostNcDestroy();
}

namespace {

// Hands mouse moves over a built-in scroll bar to the window's non-client handler.
class NonClientMoveFilter : public QObject {
public:
    // The scroll bar is the filter's QObject parent, so the filter is deleted together with it.
    NonClientMoveFilter(QObject* parent, CWndExtraHandlers* window, UINT hitTest)
        : QObject(parent), window_(window), hitTest_(hitTest)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            // The position is passed in screen coordinates, as Win32 does for non-client mouse
            // messages.
            const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
            window_->OnNcMouseMove(hitTest_, CPoint(static_cast<LONG>(global.x()), static_cast<LONG>(global.y())));
        }
        // The event is observed, not consumed, so the scroll bar still handles it.
        return false;
    }

private:
    CWndExtraHandlers* window_;
    UINT hitTest_;
};

} // namespace

void CWnd::MakeScrollBars(DWORD style)
{
    auto make = [this](Qt::Orientation orientation, int bar) {
        auto* scroll = new QScrollBar(orientation, widget_);
        // A bar starts empty and disabled until SetScrollRange or SetScrollInfo gives it a range.
        scroll->setRange(0, 0);
        scroll->setEnabled(false);
        // Qt emits actionTriggered after moving the slider position but before changing the value,
        // which leaves room to undo the step.
        QObject::connect(scroll, &QAbstractSlider::actionTriggered, scroll, [this, scroll, bar](int action) {
            UINT code = SB_ENDSCROLL;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: return;
            }
            // With value 10 and a step of 1, a line down arrives with slider position 11. The
            // handler gets 11 while the bar goes back to 10, and it moves when the handler calls
            // SetScrollPos. During a thumb drag the position is kept, so the thumb follows the
            // mouse.
            UINT pos = static_cast<UINT>(scroll->sliderPosition());
            // the window sets the position itself, as a Win32 scroll bar expects
            if (code != SB_THUMBTRACK)
                scroll->setSliderPosition(scroll->value());
            if (bar == SB_VERT)
                OnVScroll(code, pos, nullptr);
            else
                OnHScroll(code, pos, nullptr);
        });
        // Just the classes that also derive from CWndExtraHandlers get the filter. Mouse tracking
        // is needed for moves with no button held.
        if (auto* handlers = dynamic_cast<CWndExtraHandlers*>(this)) {
            scroll->setMouseTracking(true);
            scroll->installEventFilter(
                new NonClientMoveFilter(scroll, handlers, bar == SB_VERT ? HTVSCROLL : HTHSCROLL));
        }
        // Letting go of the thumb gives the Win32 pair: the final position, then the end of
        // scrolling.
        QObject::connect(scroll, &QAbstractSlider::sliderReleased, scroll, [this, scroll, bar] {
            UINT pos = static_cast<UINT>(scroll->sliderPosition());
            if (bar == SB_VERT) {
                OnVScroll(SB_THUMBPOSITION, pos, nullptr);
                OnVScroll(SB_ENDSCROLL, 0, nullptr);
            } else {
                OnHScroll(SB_THUMBPOSITION, pos, nullptr);
                OnHScroll(SB_ENDSCROLL, 0, nullptr);
            }
        });
        return scroll;
    };
    if (style & WS_VSCROLL)
        vscroll_ = make(Qt::Vertical, SB_VERT);
    if (style & WS_HSCROLL)
        hscroll_ = make(Qt::Horizontal, SB_HORZ);
    LayoutScrollBars();
}

// The bars share the corner by leaving it empty. In a 200 by 100 widget with an extent of 16 and
// both bars, the vertical one sits at x 184 and is 84 high, the horizontal one at y 84 and 184
// wide.
void CWnd::LayoutScrollBars()
{
    if (!widget_)
        return;
    int extent = widget_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    SetVerticalScrollBarWidth(extent);
    int w = widget_->width(), h = widget_->height();
    if (vscroll_)
        vscroll_->setGeometry(w - extent, 0, extent, h - (hscroll_ ? extent : 0));
    if (hscroll_)
        hscroll_->setGeometry(0, h - extent, w - (vscroll_ ? extent : 0), extent);
}

QScrollBar* CWnd::Bar(int bar) const
{
    // Other values, SB_BOTH among them, give null, so callers test the result.
    return bar == SB_VERT ? vscroll_ : bar == SB_HORZ ? hscroll_ : nullptr;
}

// Takes the outer rectangle, frame included, in screen coordinates for a top-level window, and
// parent coordinates for a child.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (!widget_)
        return;

    // The handler may rewrite position and size, and its values replace the caller's for the rest
    // of the method.
    if (auto* handlers = dynamic_cast<CWndExtraHandlers*>(this)) {
        WINDOWPOS pos{m_hWnd, nullptr, x, y, width, height, 0};
        handlers->OnWindowPosChanging(&pos);
        x = pos.x, y = pos.y, width = pos.cx, height = pos.cy;
    }
    if (widget_->isWindow()) {
        // the frame of the first placement stays until the window manager draws the real one
        if (!handle_.frameSet) {
            handle_.frame = WindowFrame(handle_);
            handle_.frameSet = true;
        }
        // Remembered so that FrameDrawn can restore the outer rectangle once the real frame is
        // known.
        askedRect_ = RECT{x, y, x + width, y + height};
        // Qt places the inside of the frame. A window asked for at 100,100 sized 400 by 300, with
        // a frame of 4 left, 30 top, 4 right and 4 bottom, gets its widget at 104,130 sized 392 by
        // 266. Sizes that would fall below zero become zero.
        RECT frame = WindowFrame(handle_);
        if (auto* forwarder = dynamic_cast<WndWidget*>(widget_))
            forwarder->SetRequestedGeometry(QRect(x + frame.left, y + frame.top,
                                                  std::max<LONG>(0, width - frame.left - frame.right),
                                                  std::max<LONG>(0, height - frame.top - frame.bottom)));
        widget_->setGeometry(x + frame.left, y + frame.top, std::max<LONG>(0, width - frame.left - frame.right),
                             std::max<LONG>(0, height - frame.top - frame.bottom));
    } else {
        widget_->setGeometry(x, y, std::max(0, width), std::max(0, height));
    }
    // The bars are laid out from the new size, and handle_ is synchronised after that, so it
    // records the finished state.
    LayoutScrollBars();
    SyncHandle();
    if (repaint)
        widget_->update();
}

// Compares the frame really drawn with the one the last placement assumed, stores the real one,
// and the first time moves the widget to keep the outer rectangle. If a top of 30 was assumed and
// 24 is drawn, the widget goes up by 6 and grows by 6 in height, while the outer edges stay.
void CWnd::FrameDrawn()
{
    // (a window not on screen has no frame yet; one hidden again before its
    // exposure ended may still count as exposed, while the window manager,
    // letting go of it, tells no frame or an empty one)
    if (!widget_ || !widget_->isWindow() || !WindowManagerDecides() || !widget_->isVisible() ||
        !widget_->windowHandle() || !widget_->windowHandle()->isExposed())
        return;
    RECT drawn;
    // When the window manager tells no extents, Qt's margins serve instead. QRect's right() and
    // bottom() fall one short of the edge in both rectangles, so the difference is still exact.
    if (!WindowManagerFrame(widget_, drawn)) {
        const QRect inner = widget_->geometry();
        const QRect outer = widget_->frameGeometry();
        drawn = {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                 outer.bottom() - inner.bottom()};
    }
    const RECT used = WindowFrame(handle_);
    // The first report is used up even when it matches the assumed frame; a difference seen later
    // is then treated as the window manager's doing and does not move the window.
    const bool first = !std::exchange(frameKnown_, true);
    if (drawn.left == used.left && drawn.top == used.top && drawn.right == used.right && drawn.bottom == used.bottom)
        return;
    // (the widget's geometry may still be a place left since)
    CRect rect;
    // The rectangle has to be read before handle_.frame is replaced, since GetWindowRect adds that
    // frame to the widget's geometry.
    if (askedRect_)
        rect = *askedRect_;
    else
        GetWindowRect(&rect);
    handle_.frame = drawn;
    handle_.frameSet = true;
    // a later change (maximised, restored), or a window the window manager
    // holds maximised: the window manager placed the window
    if (!first || SizedByWindowManager(widget_))
        return;
    if ((GetStyle() & WS_THICKFRAME) && (GetStyle() & WS_CAPTION) == WS_CAPTION)
        NoteWindowManagerFrame(drawn);
    // the first real frame: the outer rectangle stays where it was asked for
    MoveWindow(rect, TRUE);
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint)
{
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!widget_)
        return FALSE;
    // The topmost markers also switch the stays-on-top state; wndTop matches neither and just
    // raises the window.
    if (!(flags & SWP_NOZORDER) && insertAfter && widget_->isWindow()) {
        bool top = insertAfter == &wndTopMost;
        bool notTop = insertAfter == &wndNoTopMost;
        if (top || notTop) {
            if (top)
                handle_.exStyle |= static_cast<LONG>(WS_EX_TOPMOST);
            else
                handle_.exStyle &= ~static_cast<LONG>(WS_EX_TOPMOST);
            // The boxes are handed over because changing the flags makes Qt write its own frame
            // hints, which must then be replaced.
            SetStaysOnTop(widget_, top, FrameBoxesOf(GetStyle(), classStyle_));
        }
        widget_->raise();
    }
    // Starting from the present rectangle keeps whichever part the flags exclude. A child's is
    // converted to its parent's client coordinates, which MoveWindow expects for a child.
    CRect rect;
    GetWindowRect(&rect);
    if (!widget_->isWindow() && GetParent())
        GetParent()->ScreenToClient(&rect);
    if (!(flags & SWP_NOMOVE))
        rect.OffsetRect(x - rect.left, y - rect.top);
    // The size is measured from the corner after the move: 10,10,110,60 moved to 20,20 and sized
    // 50 by 50 becomes 20,20,70,70.
    if (!(flags & SWP_NOSIZE)) {
        rect.right = rect.left + cx;
        rect.bottom = rect.top + cy;
    }
    // With both SWP_NOMOVE and SWP_NOSIZE the window is not placed again, so askedRect_ is left as
    // it was.
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))
        MoveWindow(rect, !(flags & SWP_NOREDRAW));
    if (flags & SWP_SHOWWINDOW)
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return TRUE;
}

// geometry() of a top-level widget excludes the frame, so the frame held in handle_ is added
// around it. Without a widget the last synchronised rectangle is returned.
void CWnd::GetWindowRect(RECT* rect) const
{
    if (!widget_) {
        *rect = handle_.rect;
        return;
    }
    QPoint origin = widget_->isWindow() ? widget_->geometry().topLeft() : widget_->mapToGlobal(QPoint(0, 0));
    RECT frame = widget_->isWindow() ? WindowFrame(handle_) : RECT{};
    *rect = {origin.x() - frame.left, origin.y() - frame.top, origin.x() + widget_->width() + frame.right,
             origin.y() + widget_->height() + frame.bottom};
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!widget_) {
        *rect = {0, 0, handle_.client.cx, handle_.client.cy};
        return;
    }
    // A scroll bar takes room from the client area just while it is visible, and the result does
    // not drop below zero in either direction.
    int w = widget_->width(), h = widget_->height();
    if (vscroll_ && vscroll_->isVisible())
        w -= vscroll_->width();
    if (hscroll_ && hscroll_->isVisible())
        h -= hscroll_->height();
    *rect = {0, 0, std::max(0, w), std::max(0, h)};
}

void CWnd::ClientToScreen(POINT* point) const
{
    if (!widget_)
        return;
    QPoint origin = widget_->isWindow() ? widget_->geometry().topLeft() : widget_->mapToGlobal(QPoint(0, 0));
    point->x += origin.x();
    point->y += origin.y();
}

void CWnd::ClientToScreen(RECT* rect) const
{
    POINT topLeft{rect->left, rect->top}, bottomRight{rect->right, rect->bottom};
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    *rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Finds where the client origin lies on the screen and subtracts it. Without a widget
// ClientToScreen leaves the origin at 0,0, so the point comes back unchanged.
void CWnd::ScreenToClient(POINT* point) const
{
    POINT origin{0, 0};
    ClientToScreen(&origin);
    point->x -= origin.x;
    point->y -= origin.y;
}

void CWnd::ScreenToClient(RECT* rect) const
{
    POINT origin{0, 0};
    ClientToScreen(&origin);
    *rect = {rect->left - origin.x, rect->top - origin.y, rect->right - origin.x, rect->bottom - origin.y};
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!widget_)
        return;
    CRect rect;
    GetWindowRect(&rect);
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Centres over the alternate owner if given, else over owner_; if that window is absent or
    // hidden, the screen is used. A 400 wide window over an area from 100 to 900 lands at 100 +
    // (800 - 400) / 2 = 300.
    CWnd* around = alternateOwner ? alternateOwner : owner_;
    if (around && around->widget_ && around->widget_->isVisible())
        around->GetWindowRect(&area);
    int x = area.left + (area.Width() - rect.Width()) / 2;
    int y = area.top + (area.Height() - rect.Height()) / 2;
    MoveWindow(x, y, rect.Width(), rect.Height(), FALSE);
}

BOOL CWnd::ShowWindow(int command)
{
    if (!widget_)
        return FALSE;
    // Taken before the switch, because the result tells whether the window was visible earlier, as
    // in Win32.
    BOOL wasVisible = widget_->isVisible() ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE: widget_->hide(); break;
    case SW_SHOWMAXIMIZED: widget_->showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: widget_->showMinimized(); break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        // The attribute is set just around this show, so that a later SW_SHOW activates the window
        // again.
        widget_->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget_->show();
        widget_->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    case SW_RESTORE: widget_->showNormal(); break;
    default: widget_->show(); break;
    }
    // Qt's xcb layer may have made the window anew in the show: follow it at
    // once, before a frame goes to the old one
    if (auto* forwarder = dynamic_cast<WndWidget*>(widget_); forwarder && command != SW_HIDE)
        forwarder->FollowNativeWindow();
    SyncHandle();
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return widget_ && widget_->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!widget_)
        return FALSE;
    // The result reports the state before the call: TRUE if the window was disabled.
    BOOL wasDisabled = widget_->isEnabled() ? FALSE : TRUE;
    widget_->setEnabled(enable != FALSE);
    if (enable)
        handle_.style &= ~static_cast<LONG>(WS_DISABLED);
    else
        handle_.style |= static_cast<LONG>(WS_DISABLED);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return widget_ && widget_->isEnabled() ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus()
{
    CWnd* previous = GetFocus();
    if (widget_) {
        // The window is activated first, since a widget in an inactive window does not receive the
        // keyboard focus until that window becomes active.
        if (widget_->isWindow())
            widget_->activateWindow();
        widget_->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetParent() const
{
    if (!widget_)
        return owner_;
    if (widget_->isWindow())
        return owner_;
    // Intermediate widgets without a window object are passed over by FromWidget.
    return FromWidget(widget_->parentWidget());
}

// Bits are removed before others are added, so a bit named in both ends up set. The change is
// confined to handle_; the widget's flags are not touched.
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    handle_.exStyle = static_cast<LONG>((static_cast<DWORD>(handle_.exStyle) & ~remove) | add);
    return TRUE;
}

void CWnd::SetWindowText(const char* text)
{
    if (widget_)
        SetControlText(widget_, text ? text : "");
}

std::string CWnd::GetWindowText() const
{
    return widget_ ? ControlText(widget_) : std::string();
}

// Copies at most size - 1 bytes and terminates the text: "Window" with size 5 gives "Wind" and
// returns 4.
int CWnd::GetWindowText(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    std::string text = GetWindowText();
    int count = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(count));
    buffer[count] = '\0';
    return count;
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(GetWindowText().size());
}

// Queues a paint for the event loop, and several calls may merge into one; UpdateWindow paints at
// once.
void CWnd::Invalidate(BOOL)
{
    if (widget_)
        widget_->update();
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    if (!widget_)
        return;
    // As in Win32, a null rectangle stands for the whole window.
    if (!rect)
        return Invalidate(erase);
    CRect r(*rect);
    widget_->update(QRect(r.left, r.top, r.Width(), r.Height()));
}

void CWnd::UpdateWindow()
{
    if (widget_ && widget_->isVisible())
        widget_->repaint();
}

BOOL CWnd::RedrawWindow(const RECT* rect, void*, UINT flags)
{
    if (!widget_)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(rect);
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*)
{
    if (!widget_)
        return 0;
    // Setting a timer under an id already in use replaces it, so the old Qt timer must be stopped
    // before its entry is overwritten.
    KillTimer(id);
    // An interval of 0 is raised to 1 millisecond, because a Qt timer of 0 fires on every pass of
    // the event loop.
    int timer = widget_->startTimer(static_cast<int>(std::max(1u, elapse)), Qt::PreciseTimer);
    if (timer == 0)
        return 0;
    timers_[id] = timer;
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return FALSE;
    if (widget_)
        widget_->killTimer(it->second);
    timers_.erase(it);
    return TRUE;
}

// Goes from Qt's timer number back to the id given to SetTimer; 0 means that the timer is not one
// of this window's.
UINT CWnd::TimerId(int qtTimer) const
{
    for (auto& [id, timer] : timers_) {
        if (timer == qtTimer)
            return static_cast<UINT>(id);
    }
    return 0;
}

CWnd* CWnd::SetCapture()
{
    CWnd* previous = GetCapture();
    // Qt allows a mouse grab on visible widgets only, so a hidden window does not take the
    // capture.
    if (widget_ && widget_->isVisible())
        widget_->grabMouse();
    return previous;
}

BOOL CWnd::ReleaseCapture()
{
    // Frees whichever widget of the program holds the mouse, not just this window's, as the Win32
    // call does.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    return TRUE;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    if (!widget_)
        return nullptr;
    QWidget* control = FindControl(widget_, id);
    if (!control)
        return nullptr;
    // An object already attached to the control is preferred, so its own overrides stay in effect;
    // a control without one gets a wrapper.
    if (CWnd* window = WindowOfWidget(control))
        return window;
    return WrapControl(const_cast<CWnd*>(this), control, id);
}

void CWnd::SetDlgItemText(int id, const char* text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

std::string CWnd::GetDlgItemText(int id) const
{
    CWnd* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::string();
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    std::string text = GetDlgItemText(id);
    char* end = nullptr;
    // Reads the leading decimal number, so "12abc" gives 12, while an empty text or "abc" fails.
    // Without isSigned "-5" fails too; with it the result is converted to UINT and the caller
    // casts it back. The translated flag tells a real 0 from a failure.
    long value = std::strtol(text.c_str(), &end, 10);
    bool ok = end && end != text.c_str() && (isSigned || value >= 0);
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(value) : 0;
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // The same bits give different text: 4294967295 is written as "-1" when signed.
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    SetDlgItemText(id, text.c_str());
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (widget_) {
        // An id that is missing or belongs to no button yields null from the cast and is ignored.
        if (auto* button = qobject_cast<QAbstractButton*>(FindControl(widget_, id)))
            SetButtonCheck(button, static_cast<int>(check));
    }
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    if (!widget_)
        return 0;
    auto* button = qobject_cast<QAbstractButton*>(FindControl(widget_, id));
    return button ? static_cast<UINT>(ButtonCheck(button)) : 0;
}

void CWnd::CheckRadioButton(int first, int last, int checked)
{
    // Walks the whole id range, both ends included, so a checked id outside it leaves the group
    // with nothing selected.
    for (int id = first; id <= last; ++id)
        CheckDlgButton(id, id == checked ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL)
{
    QScrollBar* scroll = Bar(bar);
    if (!scroll)
        return 0;
    int previous = scroll->value();
    // Qt limits the value to the current range, so the range has to be set before the position.
    scroll->setValue(pos);
    return previous;
}

int CWnd::GetScrollPos(int bar) const
{
    QScrollBar* scroll = Bar(bar);
    return scroll ? scroll->value() : 0;
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL)
{
    QScrollBar* scroll = Bar(bar);
    if (!scroll)
        return;
    // The limits are taken as the lowest and highest position, with no page deducted, unlike in
    // SetScrollInfo. A maximum below the minimum gives an empty range and a disabled bar.
    scroll->setRange(minPos, std::max(minPos, maxPos));
    scroll->setEnabled(maxPos > minPos);
}

void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const
{
    QScrollBar* scroll = Bar(bar);
    *minPos = scroll ? scroll->minimum() : 0;
    *maxPos = scroll ? scroll->maximum() : 0;
}

BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL)
{
    QScrollBar* scroll = Bar(bar);
    if (!scroll || !info)
        return FALSE;
    // The page is settled first because the range below depends on it; without SIF_PAGE the bar's
    // present page step is used.
    int page = (info->fMask & SIF_PAGE) ? static_cast<int>(info->nPage) : scroll->pageStep();
    if (info->fMask & SIF_PAGE)
        scroll->setPageStep(std::max(1, page));
    if (info->fMask & SIF_RANGE) {
        // a Win32 range counts the page: the top position is max - page + 1
        int top = info->nMax - std::max(page, 1) + 1;
        // For 0 to 99 with a page of 10 the top position is 99 - 10 + 1 = 90, so the bar runs from
        // 0 to 90.
        scroll->setRange(info->nMin, std::max(info->nMin, top));
        bool enabled = top > info->nMin;
        scroll->setEnabled(enabled || (info->fMask & SIF_DISABLENOSCROLL) == 0 ? enabled : false);
    }
    // Done after the range, since setValue limits the position to the range in force.
    if (info->fMask & SIF_POS)
        scroll->setValue(info->nPos);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const
{
    QScrollBar* scroll = Bar(bar);
    if (!scroll || !info)
        return FALSE;
    info->fMask = mask;
    info->nMin = scroll->minimum();
    info->nPage = static_cast<UINT>(scroll->pageStep());
    // Undoes the page deduction of SetScrollInfo: 90 + 10 - 1 gives 99 again. The fields are
    // filled in whatever the mask says.
    info->nMax = scroll->maximum() + scroll->pageStep() - 1;
    info->nPos = scroll->value();
    info->nTrackPos = scroll->sliderPosition();
    return TRUE;
}

void CWnd::EnableScrollBarCtrl(int bar, BOOL enable)
{
    if (QScrollBar* scroll = Bar(bar))
        scroll->setEnabled(enable != FALSE);
    // Bar() returns null for SB_BOTH, so the call is repeated for each bar.
    if (bar == SB_BOTH) {
        EnableScrollBarCtrl(SB_VERT, enable);
        EnableScrollBarCtrl(SB_HORZ, enable);
    }
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    if (QScrollBar* scroll = Bar(static_cast<int>(bar)))
        scroll->setVisible(show != FALSE);
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (widget_)
        widget_->setAcceptDrops(accept != FALSE);
}

void CWnd::ShowFrontImage(bool on)
{
    showsFrontImage_ = on;
    // The surface is made on first need and then reused; switching off clears the flag but leaves
    // the surface in place.
    if (on && widget_ && !presentSurface_)
        presentSurface_ = PresentSurface::Create(*this, *widget_);
    LayoutPresentSurface();
}

void CWnd::RenewPresentSurface()
{
    if (!presentSurface_)
        return;
    // The old surface is destroyed before its successor is made on the same widget, and the new
    // one must be placed again.
    presentSurface_->Destroy();
    presentSurface_ = PresentSurface::Create(*this, *widget_);
    LayoutPresentSurface();
}

void CWnd::LayoutPresentSurface()
{
    if (!presentSurface_)
        return;
    CRect client;
    GetClientRect(&client);
    presentSurface_->Place(QRect(0, 0, client.Width(), client.Height()));
}

bool CWnd::PresentsNatively() const
{
    return presentSurface_ && presentSurface_->ShowsFrames();
}

void CWnd::NoteFramePresented()
{
    if (!widget_)
        return;
    // The keeper has expired once nobody holds the front image any longer.
    const bool kept = !handle_.front.keeper.expired();
    if (presentSurface_)
        presentSurface_->ShowFrames(kept);
    // A kept frame needs no Qt paint. During a paint, asking for an update would queue another
    // paint, which could repeat without end.
    if (kept || inPaint_)
        return;
    presentPending_ = showsFrontImage_;
    widget_->update();
}

void CWnd::OnPaint()
{
}

BOOL CWnd::OnEraseBkgnd(CDC* dc)
{
    // A negative background_ means no fill colour; FALSE reports that nothing was erased.
    if (background_ < 0 || !dc)
        return FALSE;
    CRect rect;
    GetClientRect(&rect);
    dc->FillSolidRect(rect, static_cast<COLORREF>(background_));
    return TRUE;
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return FALSE;
}

void CWnd::OnClose()
{
    DestroyWindow();
}

void CWnd::OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result)
{
    // The control's own class is asked first through OnControlMsg, and OnNotify follows if that
    // left the notification unhandled.
    if (!OnControlMsg(id, code, header, result))
        OnNotify(id, code, header, result);
}

bool CWnd::ExecuteCommand(UINT id)
{
    // The command's update handler runs first, so a command that is disabled at this moment is not
    // executed even if the request comes from somewhere that does not show its state.
    CCmdUI state(id);
    state.DoUpdate(this, true);
    if (!state.enabled)
        return false;
    return OnCmdMsg(id, CommandPass::Execute, nullptr);
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = g_cursor;
    g_cursor = cursor;
    ApplyCursor(cursor);
    return previous;
}
