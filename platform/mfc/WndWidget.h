#pragma once
#include <QWidget>

class CWnd;

// The one widget that carries a framework window: it forwards Qt's events
// to the window's handlers with Win32 arguments.
class WndWidget : public QWidget {
public:
    WndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags);
    ~WndWidget() override;
    CWnd* Owner() const { return owner_; }
    void Forget() { owner_ = nullptr; }
    // Tab and Shift+Tab go to the window's key handler instead of moving the focus.
    void DeliverTab() { deliverTab_ = true; }
    // The geometry the program asked for last: a resize to it is not the user's.
    void SetRequestedGeometry(const QRect& geometry) { requested_ = geometry; }
    // A shown window whose window system's window is not the one it had: what
    // lived in the old one is made again in the new one.
    void FollowNativeWindow();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The window manager framed the window or changed its frame.
    void FrameChanged();
    // The widget's window has a new window of the window system.
    void NativeWindowMade();
    // The window's least and largest size (OnGetMinMaxInfo) for the window manager.
    void ApplySizeLimits();
    // The window's own placement rule after a resize; true when it moved the window.
    bool ApplyWindowPosChanging();

    void PaintFrontImage(QPainter& painter);
    // The user resized the window: the owner may correct the rectangle.
    void ReportSizing(const QRect& before, const QSize& oldSize);

    CWnd* owner_;
    bool deliverTab_ = false;
    bool applyingPlacement_ = false;
    bool sizedByWindowManager_ = false; // maximised or full screen at the last resize
    QRect requested_;
    QRect previous_; // geometry at the last resize
    WId nativeWindow_ = 0; // of the window, when NativeWindowMade last ran
};

// Win32 translations of Qt input, shared by every forwarder.
unsigned MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
unsigned VirtualKeyOf(const QKeyEvent& event);
// Whether a drag carries files, and the files of a drop: both taken as a
// copy, refused where the source offers none.
void AcceptFileDrag(QDragMoveEvent* event);
void DeliverDroppedFiles(CWnd* window, QDropEvent* event);
