/*
 * Translates Win32 window styles into what Qt and an X11 window manager act on, and reads back
 * what the window manager has done. Styles pass through FrameBoxesOf into a set of boxes, which
 * feeds the Qt flags chosen at creation and also the Motif property written on the X window. In
 * the other direction the frame extents and the maximised state are asked of the X server, and an
 * event filter reports when the extents change. The X functions need a connection, and those that
 * take a widget also need its native window; lacking these they do nothing, return false or fall
 * back on Qt's own state.
 */
#include "platform/mfc/WindowManagerHints.h"

#include "platform/mfc/Messages.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/win32/Window.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
enum : std::uint32_t {
    // The first two bits say which fields of the property are filled in; the kFunction and kDecor
    // bits are the contents of those two fields.
    kHintFunctions = 1,
    kHintDecorations = 2,
    kFunctionResize = 2,
    kFunctionMove = 4,
    kFunctionMinimise = 8,
    kFunctionMaximise = 16,
    kFunctionClose = 32,
    kDecorBorder = 2,
    kDecorResizeHandle = 4,
    kDecorTitle = 8,
    kDecorMenu = 16,
    kDecorMinimise = 32,
    kDecorMaximise = 64,
};

// Null before the application object exists and on platforms other than X11, so callers test it
// before sending a request.
xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Costs a round trip to the server per call, as nothing is cached. The 0 argument lets the server
// create an unknown name, so XCB_ATOM_NONE comes back when the request itself failed. The reply
// belongs to the caller and must be freed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The X window of a top-level widget as its QWindow has it now: Qt's xcb
// layer makes a window anew at the show after a change of its stays-on-top
// flag, and the widget keeps the old one's id. 0 while there is none.
xcb_window_t XWindowOf(const QWidget* window)
{
    // The platform window is tested before winId(), because QWindow::winId() would create one
    // where none exists.
    const QWindow* handle = window->windowHandle();
    return handle && handle->handle() ? static_cast<xcb_window_t>(handle->winId()) : 0;
}

// Watches the X events for frame changes of the program's windows.
class FrameChangeWatch : public QAbstractNativeEventFilter {
public:
    // The atom is looked up once here, so that filtering an event is a plain integer comparison.
    FrameChangeWatch(xcb_connection_t* connection, void (*changed)(QWidget*))
        : extents_(Atom(connection, "_NET_FRAME_EXTENTS")), changed_(changed)
    {
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The type string is compared first, so a message of another kind is not read as an xcb
        // event. The mask drops the top bit, which marks events sent by another client, so those
        // match too.
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->atom != extents_)
            return false;
        // The call is queued, and the widget may be deleted before it runs; the QPointer then
        // reads null and the second test skips the call.
        QPointer<QWidget> window = QWidget::find(static_cast<WId>(property->window));
        if (window) // after Qt has read the event itself
            QMetaObject::invokeMethod(qApp, [window, changed = changed_] {
                if (window)
                    changed(window);
            }, Qt::QueuedConnection);
        // False passes the event on to Qt, which has to see it as well.
        return false;
    }

private:
    xcb_atom_t extents_;
    void (*changed_)(QWidget*);
};

} // namespace

// WS_CAPTION consists of two bits, so a style with WS_BORDER alone has no title and gets no boxes,
// and neither does a child. As an example, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX yields title,
// system menu, minimise and close, but not sizing or maximise.
FrameBoxes FrameBoxesOf(DWORD style, UINT classStyle)
{
    FrameBoxes boxes;
    if ((style & WS_CAPTION) != WS_CAPTION || (style & WS_CHILD))
        return boxes;
    boxes.title = true;
    boxes.sizing = (style & WS_THICKFRAME) != 0;
    boxes.systemMenu = (style & WS_SYSMENU) != 0;
    boxes.minimise = boxes.systemMenu && (style & WS_MINIMIZEBOX);
    boxes.maximise = boxes.systemMenu && (style & WS_MAXIMIZEBOX);
    boxes.close = boxes.systemMenu && !(classStyle & CS_NOCLOSE);
    return boxes;
}

Qt::WindowFlags TopLevelFlags(Qt::WindowFlags type, DWORD style, DWORD exStyle, UINT classStyle)
{
    Qt::WindowFlags flags = type;
    const FrameBoxes boxes = FrameBoxesOf(style, classStyle);
    if (!boxes.title) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // CustomizeWindowHint turns off Qt's default title bar hints, so the boxes are exactly
        // those set below.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        flags.setFlag(Qt::WindowSystemMenuHint, boxes.systemMenu);
        flags.setFlag(Qt::WindowMinimizeButtonHint, boxes.minimise);
        flags.setFlag(Qt::WindowMaximizeButtonHint, boxes.maximise);
        flags.setFlag(Qt::WindowCloseButtonHint, boxes.close);
    }
    flags.setFlag(Qt::WindowStaysOnTopHint, (exStyle & WS_EX_TOPMOST) != 0);
    return flags;
}

void WriteFrameBoxes(QWidget* window, const FrameBoxes& boxes)
{
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t id = XWindowOf(window);
    if (!connection || !boxes.title || !id)
        return;
    // With sizing, system menu, minimise and close but no maximise, functions come to 4+2+8+32 =
    // 46 and decorations to 2+8+4+16+32 = 62.
    std::uint32_t functions = kFunctionMove;
    std::uint32_t decorations = kDecorBorder | kDecorTitle;
    if (boxes.sizing) {
        functions |= kFunctionResize;
        decorations |= kDecorResizeHandle;
    }
    if (boxes.systemMenu)
        decorations |= kDecorMenu;
    if (boxes.minimise) {
        functions |= kFunctionMinimise;
        decorations |= kDecorMinimise;
    }
    if (boxes.maximise) {
        functions |= kFunctionMaximise;
        decorations |= kDecorMaximise;
    }
    if (boxes.close)
        functions |= kFunctionClose;
    const std::uint32_t hints[5] = {kHintFunctions | kHintDecorations, functions, decorations, 0, 0};
    const xcb_atom_t atom = Atom(connection, "_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, atom, 32, 5, hints);
    // xcb buffers requests; without the flush the change could wait until something else is sent.
    xcb_flush(connection);
}

void SetStaysOnTop(QWidget* window, bool on, const FrameBoxes& boxes)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Unchanged flags end the call here, which spares the window a needless rewrite of its hints.
    if (flags == window->windowFlags())
        return;
    if (!window->windowHandle()) {
        // no native window yet: it is made with the flags
        window->setWindowFlags(flags);
        return;
    }
    // overrideWindowFlags just records the flags in the widget, where setWindowFlags would hide it
    // and make it again. The QWindow therefore has to be told separately.
    window->overrideWindowFlags(flags);
    window->windowHandle()->setFlags(flags);
    // Qt wrote its own frame hints with the flags
    WriteFrameBoxes(window, boxes);
}

void KeepAboveTopmostWindows(QWidget* modal)
{
    QWidget* topmost = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != modal && window->isVisible() && (window->windowFlags() & Qt::WindowStaysOnTopHint))
            topmost = window;
    if (!topmost)
        return;
    // Changing a flag this way hides a widget that is already on screen, so this has to run before
    // the modal window is shown.
    modal->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // the window manager keeps a window above the one it is transient for,
    // whichever has the focus
    modal->winId();
    // A widget not yet shown may have no QWindow; the winId() call above brings it into being so
    // that it can be given a transient parent.
    if (modal->windowHandle() && topmost->windowHandle())
        modal->windowHandle()->setTransientParent(topmost->windowHandle());
}

void FollowFrameChanges(void (*changed)(QWidget* window))
{
    static FrameChangeWatch* watch = nullptr;
    xcb_connection_t* connection = X11Connection();
    // Without a connection the watch stays null, so a later call can still install it.
    if (watch || !connection)
        return;
    watch = new FrameChangeWatch(connection, changed); // lives as long as the program
    qApp->installNativeEventFilter(watch);
}

bool WindowManagerFrame(QWidget* window, RECT& frame)
{
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t id = XWindowOf(window);
    if (!connection || !id)
        return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, id, Atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    // Four 32-bit values make 16 bytes. A window without the property answers with format 0 and no
    // data, which counts as not told and leaves the caller's rectangle unwritten.
    const bool told = reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16;
    if (told) {
        // left, right, top, bottom
        const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // RECT runs left, top, right, bottom, so the middle two values change places: extents 4,
        // 5, 30, 6 become left 4, top 30, right 5, bottom 6.
        frame = {static_cast<LONG>(extents[0]), static_cast<LONG>(extents[2]), static_cast<LONG>(extents[1]),
                 static_cast<LONG>(extents[3])};
    }
    std::free(reply);
    return told;
}

bool SizedByWindowManager(QWidget* window)
{
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t id = XWindowOf(window);
    if (!connection || !id)
        return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const xcb_atom_t held[] = {Atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                               Atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                               Atom(connection, "_NET_WM_STATE_FULLSCREEN")};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, id, Atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    bool sized = false;
    if (reply) {
        const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
        // One match is enough, so a window maximised in a single direction counts as sized by the
        // window manager.
        for (int i = 0; i < count; ++i)
            sized = sized || std::find(std::begin(held), std::end(held), states[i]) != std::end(held);
    }
    std::free(reply);
    return sized;
}

bool WindowManagerDecides()
{
    const QString platform = QGuiApplication::platformName();
    // The name is empty while there is no application object, which counts as having no window
    // manager.
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
