#include "platform/mfc/WindowManagerHints.h"

#include "platform/mfc/Messages.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/win32/Window.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
enum : std::uint32_t {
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

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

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
    if (!connection || !boxes.title || !window->internalWinId())
        return;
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
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->internalWinId()), atom,
                        atom, 32, 5, hints);
    xcb_flush(connection);
}

void SetStaysOnTop(QWidget* window, bool on, const FrameBoxes& boxes)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (flags == window->windowFlags())
        return;
    if (!window->windowHandle()) {
        // no native window yet: it is made with the flags
        window->setWindowFlags(flags);
        return;
    }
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
    modal->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // the window manager keeps a window above the one it is transient for,
    // whichever has the focus
    modal->winId();
    if (modal->windowHandle() && topmost->windowHandle())
        modal->windowHandle()->setTransientParent(topmost->windowHandle());
}

bool WindowManagerDecides()
{
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
