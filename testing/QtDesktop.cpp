/*
 * Reads and steers windows as the X server and the window manager see them, over the xcb
 * connection that Qt already has. State, frame and stacking queries are built on one property
 * reader, and requests to the window manager go through one sender of root window messages. Such
 * requests only ask: the result shows later, so callers follow them with WaitForDesktop and a
 * query as its condition. A QGuiApplication on the xcb platform must be running.
 */
#include "testing/QtDesktop.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// The connection belongs to Qt and must not be closed here. It is null when Qt runs on a platform
// other than X11.
xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The root window of the first screen, or 0 without a connection.
xcb_window_t Root()
{
    xcb_connection_t* connection = Connection();
    return connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root : 0;
}

std::string AtomName(xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(Connection(), xcb_get_atom_name(Connection(), atom), nullptr);
    if (!reply)
        return {};
    // The name in the reply has no terminating NUL, so its length is passed. Replies are allocated
    // by xcb and released with free.
    std::string name(xcb_get_atom_name_name(reply), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

// A client message to the root window, as EWMH asks of pagers.
void SendToWindowManager(QWidget* window, const char* message, const std::array<std::uint32_t, 5>& data)
{
    xcb_client_message_event_t event;
    // The event is sent as raw bytes, so unused fields must not hold leftovers from the stack.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = XWindowOf(window);
    event.type = XAtom(message);
    std::copy(data.begin(), data.end(), event.data.data32);
    // With this mask on the root window the event reaches the client that has selected
    // substructure redirection there, which is the window manager.
    xcb_send_event(Connection(), 0, Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // xcb only queues requests; without the flush the message could sit in the buffer while the
    // caller waits for its effect.
    xcb_flush(Connection());
}

// The EWMH source indication for pagers and other direct user actions; 1 would stand for a normal
// application.
constexpr std::uint32_t kFromPager = 2;

} // namespace

bool WaitForDesktop(const std::function<bool()>& done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    QTimer limit; // wakes the last wait
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    // The condition is tested before any waiting, so one that already holds returns true even with
    // a time of 0.
    while (!done()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return done();
        limit.start(static_cast<int>(left));
        // This blocks until some event arrives. The timer set to the remaining time provides one
        // if the desktop stays silent, and the condition is tested again after each wake.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A child widget is resolved to its top-level window; null gives 0. Asking for the id creates the
// native window as a side effect.
std::uint32_t XWindowOf(QWidget* window)
{
    if (!window)
        return 0;
    QWidget* top = window->window();
    top->winId(); // made when missing
    // the QWindow's: Qt's xcb layer may have made it anew without telling the widget
    return top->windowHandle() ? static_cast<std::uint32_t>(top->windowHandle()->winId()) : 0;
}

std::uint32_t XAtom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

// Window 0 stands for the root window. A missing property, or one not made of 32-bit items, gives
// an empty list.
std::vector<std::uint32_t> XProperty(std::uint32_t window, const char* name)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, window ? window : Root(), XAtom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    std::vector<std::uint32_t> words;
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length comes in bytes, hence the division by 4.
        words.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return words;
}

std::vector<std::string> WindowStates(QWidget* window)
{
    std::vector<std::string> names;
    for (std::uint32_t atom : XProperty(XWindowOf(window), "_NET_WM_STATE"))
        names.push_back(AtomName(atom));
    return names;
}

bool HasWindowState(QWidget* window, const char* state)
{
    const std::vector<std::string> states = WindowStates(window);
    return std::find(states.begin(), states.end(), state) != states.end();
}

RECT FrameOnScreen(QWidget* window)
{
    const xcb_window_t id = XWindowOf(window);
    // A window manager usually puts the window inside a frame window, so its own geometry is
    // relative to that frame. Translating its corner (0, 0) to the root gives the place on the
    // screen.
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(Connection(), xcb_translate_coordinates(Connection(), id, Root(), 0, 0), nullptr);
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(Connection(), xcb_get_geometry(Connection(), id), nullptr);
    RECT rect{};
    if (origin && size) {
        std::vector<std::uint32_t> extents = XProperty(id, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
        // A window without the property counts as having no frame.
        extents.resize(4, 0);
        // An origin of (105, 130), a size of 400x300 and extents 5, 5, 30, 5 give left 100, top
        // 100, right 510 and bottom 435. If either reply is missing, the rectangle stays all zero.
        rect = {origin->dst_x - static_cast<LONG>(extents[0]), origin->dst_y - static_cast<LONG>(extents[2]),
                origin->dst_x + size->width + static_cast<LONG>(extents[1]),
                origin->dst_y + size->height + static_cast<LONG>(extents[3])};
    }
    std::free(origin);
    std::free(size);
    return rect;
}

bool FramedByWindowManager(QWidget* window)
{
    // Being listed as managed is not enough: the frame extents must be there too, since
    // FrameOnScreen would otherwise take them as zero.
    const std::vector<std::uint32_t> managed = XProperty(0, "_NET_CLIENT_LIST");
    return window && std::find(managed.begin(), managed.end(), XWindowOf(window)) != managed.end() &&
           XProperty(XWindowOf(window), "_NET_FRAME_EXTENTS").size() == 4;
}

void AskToClose(QWidget* window)
{
    SendToWindowManager(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, kFromPager, 0, 0, 0});
}

void AskToMaximise(QWidget* window, bool on)
{
    // The first word is the action, 1 to add and 0 to remove. Both directions go in one message,
    // so the window is not maximised in one direction first.
    SendToWindowManager(window, "_NET_WM_STATE",
                        {on ? 1u : 0u, XAtom("_NET_WM_STATE_MAXIMIZED_VERT"), XAtom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                         kFromPager, 0});
}

// Only a notice is sent, straight to the window's own listeners: the window does not move, but Qt
// is told that it did. Coordinates and sizes are narrowed to the 16 bits that X events have.
void SendMoveNotice(QWidget* window, const QRect& geometry)
{
    xcb_configure_notify_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = event.window = XWindowOf(window);
    event.x = static_cast<std::int16_t>(geometry.x());
    event.y = static_cast<std::int16_t>(geometry.y());
    event.width = static_cast<std::uint16_t>(geometry.width());
    event.height = static_cast<std::uint16_t>(geometry.height());
    xcb_send_event(Connection(), 0, event.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(Connection());
}

// The property lists windows from bottom to top.
std::vector<std::uint32_t> StackingOrder()
{
    return XProperty(0, "_NET_CLIENT_LIST_STACKING");
}

bool StackedAbove(QWidget* upper, QWidget* lower)
{
    const std::vector<std::uint32_t> order = StackingOrder();
    const auto up = std::find(order.begin(), order.end(), XWindowOf(upper));
    const auto down = std::find(order.begin(), order.end(), XWindowOf(lower));
    // A later place in the list is higher up. If either window is not listed the answer is false,
    // so a false result does not prove the opposite order.
    return up != order.end() && down != order.end() && up > down;
}

// While the grab lasts the server handles requests from this connection only. Waiting for the
// window manager to react in that time would be in vain.
ServerGrab::ServerGrab()
{
    xcb_grab_server(Connection());
    xcb_flush(Connection());
}

ServerGrab::~ServerGrab()
{
    xcb_ungrab_server(Connection());
    // The release must be flushed at once, or the other clients stay blocked until something else
    // sends the buffer.
    xcb_flush(Connection());
}

// A rectangle from (10, 20) to (110, 70) gives "10,20 100x50".
std::string PlaceText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

QImage ScreenPixels(const RECT& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 means the whole screen, with whatever covers the area. The fixed format lets images
    // be compared pixel by pixel regardless of the screen's own.
    return screen->grabWindow(0, area.left, area.top, area.right - area.left, area.bottom - area.top)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
