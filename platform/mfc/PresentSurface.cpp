/*
 * Keeps a native child window over a widget and publishes its id in the owner's window handle.
 * Creation fills in the id, platform surface events keep it current, and destruction clears it.
 * Since the surface holds a reference to its owner and writes to that handle, both must outlive
 * it.
 */
#include "platform/mfc/PresentSurface.h"

#include "platform/mfc/Wnd.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWidget>

void AnnounceWindowSystem()
{
    SetWindowSystem(QGuiApplication::platformName() == QLatin1String("xcb") ? WindowSystem::X11
                                                                             : WindowSystem::None);
}

PresentSurface::PresentSurface(CWnd& owner) : owner_(owner)
{
    setFlag(Qt::WindowTransparentForInput);
}

PresentSurface::~PresentSurface()
{
    owner_.m_hWnd->nativeSurface = 0;
}

PresentSurface* PresentSurface::Create(CWnd& owner, QWidget& widget)
{
    if (GetWindowSystem() != WindowSystem::X11)
        return nullptr;
    auto* surface = new PresentSurface(owner);
    // the container owns the window and goes with the widget
    surface->container_ = QWidget::createWindowContainer(surface, &widget);
    // The container is a widget of its own, so it needs this besides the window's input flag.
    surface->container_->setAttribute(Qt::WA_TransparentForMouseEvents);
    surface->container_->setFocusPolicy(Qt::NoFocus);
    surface->container_->hide();
    // Makes the native window at once, so that an id exists while the container is still hidden.
    surface->create();
    owner.m_hWnd->nativeSurface = static_cast<std::uintptr_t>(surface->winId());
    return surface;
}

// The object is gone on return, so the caller's pointer must not be used again.
void PresentSurface::Destroy()
{
    delete container_; // and this window with it
}

void PresentSurface::Place(const QRect& area)
{
    container_->setGeometry(area);
}

void PresentSurface::ShowFrames(bool kept)
{
    container_->setVisible(kept);
}

bool PresentSurface::ShowsFrames() const
{
    // Tells whether the container itself was hidden, so the answer stays true while only a parent
    // is out of sight.
    return !container_->isHidden();
}

bool PresentSurface::event(QEvent* event)
{
    if (event->type() == QEvent::PlatformSurface) {
        const auto type = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
        // Qt can destroy and remake the native window, so an old id must not stay in the handle.
        owner_.m_hWnd->nativeSurface =
            type == QPlatformSurfaceEvent::SurfaceCreated ? static_cast<std::uintptr_t>(winId()) : 0;
    }
    return QWindow::event(event);
}

void PresentSurface::exposeEvent(QExposeEvent*)
{
    if (isExposed() && owner_.GetWidget())
        owner_.GetWidget()->update();
}
