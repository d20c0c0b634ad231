/*
 * Declares the Qt window that passes its events to a CFrameWnd, which it refers to but does not
 * own.
 */
#pragma once
#include <QMainWindow>

class CFrameWnd;

// The main window of a frame: forwards closing, timers and dropped files.
class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(CFrameWnd* owner);
    ~FrameWidget() override;
    // After this, events and the destructor no longer reach the frame, so the frame may go first.
    void Forget() { owner_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CFrameWnd* owner_;
};
