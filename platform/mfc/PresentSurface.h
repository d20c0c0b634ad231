#pragma once
#include <QWindow>

class CWnd;
class QWidget;

// Tells the window handles which window system Qt shows them on: X11 under
// the xcb platform, none otherwise (offscreen: devices copy into the front
// image). Called once the application exists, before the first device.
void AnnounceWindowSystem();

// The native window over a front-image window's client area, into which a
// device presents directly: a child window that Qt never paints and that
// input passes through to the window beneath. It stays hidden until a device
// keeps a frame in it; an expose repaints the window, which shows the kept
// frame again when its paint presents none.
class PresentSurface : public QWindow {
public:
    // Null unless the window system has native windows.
    static PresentSurface* Create(CWnd& owner, QWidget& widget);
    ~PresentSurface() override;
    // Deletes the surface with its container.
    void Destroy();

    // Covers `area` of the widget, in its coordinates.
    void Place(const QRect& area);
    // Shown while a device keeps its frames here, hidden otherwise.
    void ShowFrames(bool kept);
    bool ShowsFrames() const;

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    explicit PresentSurface(CWnd& owner);

    CWnd& owner_;
    QWidget* container_ = nullptr;
};
