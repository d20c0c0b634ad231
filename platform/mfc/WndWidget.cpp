/*
 * Turns the Qt events of one widget into calls of the Win32-style handlers of the CWnd it carries,
 * with flags, key codes and coordinates translated on the way. Once owner_ is null the event
 * handlers deliver nothing to a window, and since a handler can end its own window in the middle
 * of an event, owner_ is tested again after many of those calls. Painting, resizing and moving do
 * more than forward: they keep the scroll bars, the present surface and the handle in step, and
 * let the window correct its own rectangle. Top-level windows also watch their native window, to
 * write its frame hints again when Qt replaces it and to apply size limits once the frame is
 * known. The mouse, key and file-drop translations are free functions that other widgets can
 * share.
 */
#include "platform/mfc/WndWidget.h"

#include "platform/mfc/DC.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/WindowManagerHints.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndExtraHandlers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <cstdint>
#include <utility>

#include "platform/mfc/Text.h"

// The bits tell what is held, not what changed: during a press Qt's buttons() already contains the
// new button, and during a release it no longer contains the old one. The left button held with
// Shift gives MK_LBUTTON | MK_SHIFT.
unsigned MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Returns 0 for a key without a Win32 code, and the key handlers below then send no key-down or
// key-up. Qt's codes for 0-9 and A-Z are the ASCII values that Win32 uses too, so they pass
// through unchanged, whatever the state of Shift.
unsigned VirtualKeyOf(const QKeyEvent& event)
{
    int key = event.key();
    // Qt marks the keypad by a modifier, not by separate key codes: Key_5 with it becomes
    // VK_NUMPAD0 + 5, without it '5'.
    bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : static_cast<unsigned>(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<unsigned>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    // shifted digits of a US layout carry the digit's key
    static const char shiftedDigits[] = ")!@#$%^&*(";
    // The position in the string is the digit: '%' stands at index 5, so Shift+5 reports the key
    // '5'.
    for (int digit = 0; digit < 10; ++digit) {
        if (key == shiftedDigits[digit])
            return '0' + digit;
    }
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : '8';
    // The keypad and the main block share these Qt codes, so the modifier chooses: Minus is
    // VK_SUBTRACT on the keypad and VK_OEM_MINUS elsewhere.
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    // From here on the plain and the shifted character of one US key lead to the same code,
    // because Win32 names the key and leaves the character to OnChar.
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: return 0;
    }
}

namespace {

// The casts cut off the fraction towards zero: 10.8 becomes 10 and -0.5 becomes 0.
CPoint PointOf(const QPointF& position)
{
    return {static_cast<LONG>(position.x()), static_cast<LONG>(position.y())};
}

} // namespace

WndWidget::WndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), owner_(owner)
{
    // The callback may be handed a widget of another class, so the cast picks out the forwarders.
    FollowFrameChanges([](QWidget* window) {
        if (auto* forwarder = dynamic_cast<WndWidget*>(window))
            forwarder->FrameChanged();
    });
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    // Without tracking, Qt sends moves only while a button is down, and OnSetCursor and
    // OnMouseMove would not run for a hovering mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// owner_ is cleared before the call, so whatever comes back into this widget during
// WidgetDestroyed finds no window. After Forget() there is nothing to report.
WndWidget::~WndWidget()
{
    // destroyed with its Qt parent: the window hears of it as of DestroyWindow
    if (CWnd* owner = std::exchange(owner_, nullptr))
        owner->WidgetDestroyed();
}

bool WndWidget::event(QEvent* event)
{
    // Qt sends WinIdChange when the widget gets another native window id.
    if (event->type() == QEvent::WinIdChange && owner_)
        NativeWindowMade();
    return QWidget::event(event);
}

// Both callers test owner_ first, since it is used here at once. The surface is renewed for child
// widgets too, while the frame hints and the event filter are for top-level windows.
void WndWidget::NativeWindowMade()
{
    // a new native window (new window flags) took the old one's children with it
    owner_->RenewPresentSurface();
    if (owner_ && isWindow() && windowHandle()) {
        nativeWindow_ = windowHandle()->winId();
        // The hints are stored on the native window, so a new one starts without those written to
        // the old.
        WriteFrameBoxes(this, FrameBoxesOf(owner_->GetStyle(), owner_->classStyle_));
        // Taking the filter off first leaves it installed once, however often this runs.
        windowHandle()->removeEventFilter(this);
        windowHandle()->installEventFilter(this);
    }
}

// Does nothing while the id is the one recorded by NativeWindowMade. handle() is tested before
// winId() because winId() would create a native window that does not exist yet.
void WndWidget::FollowNativeWindow()
{
    // Qt's xcb layer makes a window anew at the show after a change of its
    // stays-on-top flag, and tells the widget nothing
    if (owner_ && isWindow() && windowHandle() && windowHandle()->handle() &&
        windowHandle()->winId() != nativeWindow_)
        NativeWindowMade();
}

bool WndWidget::eventFilter(QObject* watched, QEvent* event)
{
    // shown on screen: the window manager has drawn its frame
    if (event->type() == QEvent::Expose && owner_ && watched == windowHandle() && windowHandle()->isExposed()) {
        // The new native window is taken up before the frame is handled, so its id and hints are
        // current when FrameChanged runs.
        FollowNativeWindow();
        if (owner_)
            FrameChanged();
    }
    return QWidget::eventFilter(watched, event);
}

// Paints in one of two ways: a pending present of the front image just draws that image, and
// anything else goes through the window's erase and paint handlers. After the handlers, a window
// that shows a front image still gets it on top, either drawn here or shown natively.
void WndWidget::paintEvent(QPaintEvent*)
{
    if (!owner_)
        return;
    QPainter painter(this);
    // The flag is used up here, so the next paint without a new present runs OnPaint again.
    if (owner_->showsFrontImage_ && owner_->presentPending_) {
        owner_->presentPending_ = false;
        PaintFrontImage(painter);
        return;
    }
    CDC dc(&painter);
    owner_->OnEraseBkgnd(&dc);
    // The painter is lent to the window while OnPaint runs. It is a local object, so it has to be
    // taken back before this function returns.
    owner_->SetActivePainter(&painter);
    owner_->inPaint_ = true;
    // Compared after OnPaint to learn whether the handler presented a frame of its own.
    const std::uint64_t frames = owner_->m_hWnd->front.frames;
    owner_->OnPaint();
    if (!owner_)
        return;
    owner_->inPaint_ = false;
    owner_->SetActivePainter(nullptr);
    if (!owner_->showsFrontImage_)
        return;
    owner_->presentPending_ = false;
    // With native presenting, an unchanged counter means OnPaint brought no new frame, so the kept
    // one is shown again; a changed counter means there is nothing left to do.
    if (!owner_->PresentsNatively())
        PaintFrontImage(painter);
    else if (owner_->m_hWnd->front.frames == frames)
        ShowKeptFrame(owner_->m_hWnd);
}

// Only the four placement numbers are compared afterwards, so a handler that alters just the flags
// or the insertion window moves nothing. True makes resizeEvent stop before its own OnSize.
bool WndWidget::ApplyWindowPosChanging()
{
    // A cast across to a sibling base: it yields null for windows that do not derive from
    // CWndExtraHandlers.
    auto* handlers = dynamic_cast<CWndExtraHandlers*>(owner_);
    if (!handlers || applyingPlacement_)
        return false;
    CRect rect;
    // GetWindowRect gives screen coordinates, but a child is placed relative to its parent's
    // client area, so its rectangle is converted before the handler sees it.
    owner_->GetWindowRect(&rect);
    if (!isWindow() && owner_->GetParent())
        owner_->GetParent()->ScreenToClient(&rect);
    WINDOWPOS pos{owner_->m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), 0};
    handlers->OnWindowPosChanging(&pos);
    if (pos.x == rect.left && pos.y == rect.top && pos.cx == rect.Width() && pos.cy == rect.Height())
        return false;
    // MoveWindow can resize the widget and so re-enter this function through resizeEvent; the flag
    // makes the inner call return false instead of asking the handler again.
    applyingPlacement_ = true;
    owner_->MoveWindow(pos.x, pos.y, pos.cx, pos.cy, TRUE);
    applyingPlacement_ = false;
    return true;
}

void WndWidget::PaintFrontImage(QPainter& painter)
{
    // An image of 640 by 480 needs 307200 pixels, and with fewer nothing is drawn, as QImage would
    // read past the end. The factors are widened before they are multiplied so that the product
    // does not overflow an int. QImage wraps the buffer without copying it, so the pixels must
    // stay in place until drawImage returns.
    const FrontImage& front = owner_->m_hWnd->front;
    if (front.width <= 0 || front.height <= 0 ||
        front.pixels.size() < static_cast<std::size_t>(front.width) * static_cast<std::size_t>(front.height))
        return;
    // 0xAARRGGBB words: Qt's RGB32 layout, the alpha byte ignored
    QImage image(reinterpret_cast<const uchar*>(front.pixels.data()), front.width, front.height,
                 front.width * 4, QImage::Format_RGB32);
    CRect client;
    owner_->GetClientRect(&client);
    // The image is stretched to the client area, whatever its own size, hence the smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(0, 0, client.Width(), client.Height()), image);
}

// Turns a finished resize into an OnSizing call. Child windows, the first resize (no valid old
// size or earlier geometry) and a geometry that the program itself requested are passed over.
void WndWidget::ReportSizing(const QRect& before, const QSize& oldSize)
{
    const QRect now = geometry();
    if (!isWindow() || !oldSize.isValid() || now == requested_ || !before.isValid())
        return;
    const bool wider = now.width() != oldSize.width();
    const bool taller = now.height() != oldSize.height();
    if (!wider && !taller)
        return;
    // maximised, full screen or just restored, the window manager decides the size
    const bool sized = SizedByWindowManager(this);
    // The exchange stores the new state and tests the old one, so the step into the maximised
    // state and the step out of it are both skipped. For maximise, restore, drag, only the drag
    // gets through.
    if (std::exchange(sizedByWindowManager_, sized) || sized)
        return;
    // An edge that moved is the one taken as dragged: going from left 100 and width 300 to left 80
    // and width 320 gives WMSZ_LEFT, while growing with the left edge still gives WMSZ_RIGHT.
    const bool leftMoved = now.left() != before.left();
    const bool topMoved = now.top() != before.top();
    UINT side = 0;
    if (wider && taller)
        side = topMoved ? (leftMoved ? WMSZ_TOPLEFT : WMSZ_TOPRIGHT) : (leftMoved ? WMSZ_BOTTOMLEFT : WMSZ_BOTTOMRIGHT);
    else if (wider)
        side = leftMoved ? WMSZ_LEFT : WMSZ_RIGHT;
    else
        side = topMoved ? WMSZ_TOP : WMSZ_BOTTOM;
    CRect rect;
    owner_->GetWindowRect(&rect);
    // The handler works on a copy, so the window is moved only if the handler really changed
    // something.
    CRect wanted = rect;
    owner_->OnSizing(side, &wanted);
    if (owner_ && !(wanted == rect))
        owner_->MoveWindow(wanted, TRUE);
}

// The handler speaks of outer sizes, Qt of the area inside the frame, so the frame's thickness is
// taken off. With 4 at each side and at the bottom and 24 on top, a least size of 200 by 150
// becomes 192 by 122.
void WndWidget::ApplySizeLimits()
{
    // (a window manager lets go of a maximised window whose limits change)
    if (!isWindow() || SizedByWindowManager(this))
        return;
    MINMAXINFO limits{};
    // QWIDGETSIZE_MAX is Qt's value for no limit; if the handler leaves both at it, no maximum is
    // set below.
    limits.ptMaxTrackSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    owner_->OnGetMinMaxInfo(&limits);
    RECT frame = WindowFrame(*owner_->m_hWnd);
    LONG fw = frame.left + frame.right, fh = frame.top + frame.bottom;
    if (limits.ptMinTrackSize.x > 0 || limits.ptMinTrackSize.y > 0)
        setMinimumSize(std::max<LONG>(0, limits.ptMinTrackSize.x - fw), std::max<LONG>(0, limits.ptMinTrackSize.y - fh));
    if (limits.ptMaxTrackSize.x < QWIDGETSIZE_MAX || limits.ptMaxTrackSize.y < QWIDGETSIZE_MAX)
        setMaximumSize(std::max<LONG>(0, limits.ptMaxTrackSize.x - fw), std::max<LONG>(0, limits.ptMaxTrackSize.y - fh));
}

void WndWidget::FrameChanged()
{
    if (!owner_)
        return;
    owner_->FrameDrawn();
    // the limits count the frame
    if (owner_)
        ApplySizeLimits();
}

// The order matters: the scroll bars, the present surface and the handle are brought up to date
// before a handler sees the new size. The window's placement rule comes next and may end the
// event, and the user's resize is reported last, after OnSize.
void WndWidget::resizeEvent(QResizeEvent* event)
{
    if (!owner_)
        return;
    // Kept before previous_ is overwritten, as ReportSizing compares the two to find the dragged
    // edge.
    const QRect before = previous_;
    previous_ = geometry();
    owner_->FrameDrawn(); // the window manager may have changed the frame with the size
    if (!owner_)
        return;
    owner_->LayoutScrollBars();
    owner_->LayoutPresentSurface();
    owner_->SyncHandle();
    if (ApplyWindowPosChanging())
        return;
    ApplySizeLimits();
    CRect client;
    owner_->GetClientRect(&client);
    owner_->OnSize(isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED, client.Width(), client.Height());
    if (owner_)
        ReportSizing(before, event->oldSize());
}

void WndWidget::moveEvent(QMoveEvent*)
{
    if (!owner_)
        return;
    owner_->FrameDrawn();
    if (!owner_)
        return;
    owner_->SyncHandle();
    if (isWindow()) {
        CRect rect;
        owner_->GetWindowRect(&rect);
        CRect wanted = rect;
        owner_->OnMoving(WMSZ_LEFT, &wanted);
        // A corrected rectangle replaces this move, so OnMove is not called for the rejected
        // place.
        if (!(wanted == rect)) {
            owner_->MoveWindow(wanted, TRUE);
            return;
        }
    }
    // OnMove gets the client area's corner: in screen coordinates for a top-level window, in the
    // parent's coordinates for a child.
    POINT origin{0, 0};
    owner_->ClientToScreen(&origin);
    if (!isWindow() && parentWidget()) {
        origin = {x(), y()};
    }
    owner_->OnMove(origin.x, origin.y);
}

void WndWidget::showEvent(QShowEvent*)
{
    if (!owner_)
        return;
    owner_->SyncHandle();
    owner_->OnShowWindow(TRUE, 0);
}

void WndWidget::hideEvent(QHideEvent*)
{
    if (!owner_)
        return;
    owner_->SyncHandle();
    owner_->OnShowWindow(FALSE, 0);
}

void WndWidget::closeEvent(QCloseEvent* event)
{
    // the window decides: its close handler destroys it or not; a window
    // without a close box refuses the window manager's request
    event->ignore();
    if (owner_ && FrameBoxesOf(owner_->GetStyle(), owner_->classStyle_).close)
        owner_->OnClose();
}

void WndWidget::timerEvent(QTimerEvent* event)
{
    if (!owner_)
        return;
    // Maps Qt's timer id back to the program's; 0 means that the window has no such timer.
    if (UINT id = owner_->TimerId(event->timerId()))
        owner_->OnTimer(id);
}

void WndWidget::mousePressEvent(QMouseEvent* event)
{
    if (!owner_)
        return;
    UINT flags = MouseKeyFlags(event->buttons(), event->modifiers());
    CPoint point = PointOf(event->position());
    switch (event->button()) {
    case Qt::LeftButton: owner_->OnLButtonDown(flags, point); break;
    case Qt::RightButton: owner_->OnRButtonDown(flags, point); break;
    case Qt::MiddleButton: owner_->OnMButtonDown(flags, point); break;
    default: break;
    }
}

void WndWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!owner_)
        return;
    UINT flags = MouseKeyFlags(event->buttons(), event->modifiers());
    CPoint point = PointOf(event->position());
    switch (event->button()) {
    case Qt::LeftButton: owner_->OnLButtonUp(flags, point); break;
    case Qt::RightButton: owner_->OnRButtonUp(flags, point); break;
    case Qt::MiddleButton: owner_->OnMButtonUp(flags, point); break;
    default: break;
    }
    // The menu request follows the button-up handler, as on Windows, and takes a point in screen
    // coordinates. OnRButtonUp may have ended the window, hence the second test.
    if (event->button() == Qt::RightButton && owner_) {
        CPoint screen = point;
        owner_->ClientToScreen(&screen);
        owner_->OnContextMenu(owner_, screen);
    }
}

void WndWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!owner_)
        return;
    // Without CS_DBLCLKS the window knows no double clicks, so the second press is delivered as an
    // ordinary one and not lost.
    if (!(owner_->classStyle_ & CS_DBLCLKS)) {
        mousePressEvent(event);
        return;
    }
    UINT flags = MouseKeyFlags(event->buttons(), event->modifiers());
    CPoint point = PointOf(event->position());
    switch (event->button()) {
    case Qt::LeftButton: owner_->OnLButtonDblClk(flags, point); break;
    case Qt::RightButton: owner_->OnRButtonDblClk(flags, point); break;
    case Qt::MiddleButton: owner_->OnMButtonDblClk(flags, point); break;
    default: break;
    }
}

void WndWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!owner_)
        return;
    UINT message = WM_MOUSEMOVE;
    // If the handler sets no cursor, the widget's own is dropped and Qt falls back to the parent's
    // or the default one.
    if (!owner_->OnSetCursor(owner_, HTCLIENT, message))
        unsetCursor();
    if (owner_)
        owner_->OnMouseMove(MouseKeyFlags(event->buttons(), event->modifiers()), PointOf(event->position()));
}

void WndWidget::wheelEvent(QWheelEvent* event)
{
    if (!owner_)
        return;
    // Qt counts 120 for a notch, the same unit as Win32's wheel delta. A purely horizontal wheel
    // gives 0 here and is not forwarded.
    int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // Unlike the button and move handlers, the wheel handler takes screen coordinates.
    CPoint screen = PointOf(event->globalPosition());
    owner_->OnMouseWheel(MouseKeyFlags(event->buttons(), event->modifiers()), static_cast<short>(delta), screen);
    event->accept();
}

void WndWidget::keyPressEvent(QKeyEvent* event)
{
    if (!owner_)
        return;
    UINT key = VirtualKeyOf(*event);
    // A dialog that uses Return or Escape itself ends the event here, so neither OnKeyDown nor
    // OnChar follows.
    if ((key == VK_RETURN || key == VK_ESCAPE) && owner_->OnDialogKey(key))
        return;
    UINT flags = event->isAutoRepeat() ? KF_REPEAT : 0;
    if (event->modifiers() & Qt::AltModifier)
        flags |= KF_ALTDOWN;
    // A key without a Win32 code, such as an accented letter, skips this call but can still
    // deliver its character below.
    if (key)
        owner_->OnKeyDown(key, 1, flags);
    QString text = event->text();
    // Control characters stay out: Backspace (0x08), Tab (0x09) and Return (0x0D) reach the window
    // as keys only.
    if (owner_ && !text.isEmpty() && text[0].unicode() >= 0x20)
        owner_->OnChar(text[0].unicode(), 1, flags);
}

void WndWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Qt sends a release for each repeat of a held key; dropping those leaves one OnKeyUp, when
    // the key is really let go.
    if (!owner_ || event->isAutoRepeat())
        return;
    if (UINT key = VirtualKeyOf(*event))
        owner_->OnKeyUp(key, 1, 0xC000);
}

void WndWidget::focusInEvent(QFocusEvent*)
{
    if (owner_)
        owner_->OnSetFocus(nullptr);
}

void WndWidget::focusOutEvent(QFocusEvent*)
{
    if (owner_)
        owner_->OnKillFocus(CWnd::GetFocus());
}

void WndWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // delivered from the right button's release above
    event->accept();
}

namespace {

// Dropped files are only ever read: the drop is a copy whatever the source
// proposes (a move would let it delete the files), refused where it offers
// no copy.
bool TakeAsCopy(QDropEvent* event)
{
    // The test is for URLs of any kind; DeliverDroppedFiles sorts out the local files later.
    if (!event->mimeData()->hasUrls() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    // Set before a plain accept(), because acceptProposedAction() would put the source's proposal
    // back.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

// Serves the enter event as well, whose class derives from QDragMoveEvent.
void AcceptFileDrag(QDragMoveEvent* event)
{
    TakeAsCopy(event);
}

void DeliverDroppedFiles(CWnd* window, QDropEvent* event)
{
    if (!TakeAsCopy(event))
        return;
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Links to web pages and the like are skipped, and if nothing else was dropped the window
        // is not called.
        if (url.isLocalFile())
            files.push_back(FromQString(url.toLocalFile()));
    }
    if (window && !files.empty())
        window->OnDropFiles(files);
}

bool WndWidget::focusNextPrevChild(bool next)
{
    // On false, Qt hands Tab on to keyPressEvent as an ordinary key.
    return deliverTab_ ? false : QWidget::focusNextPrevChild(next);
}

void WndWidget::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptFileDrag(event);
}

void WndWidget::dragMoveEvent(QDragMoveEvent* event)
{
    AcceptFileDrag(event);
}

void WndWidget::dropEvent(QDropEvent* event)
{
    DeliverDroppedFiles(owner_, event);
}
