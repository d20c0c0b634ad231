/*
 * Installs an event filter that sends the wheel events of an unfocused control to its parent, so
 * the control never sees them.
 */
#include "platform/mfc/WheelWithFocus.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace {

class WheelWithFocusFilter : public QObject {
public:
    // The control is also the QObject parent, so the filter is deleted with it and control_ cannot
    // outlive its target.
    explicit WheelWithFocusFilter(QWidget* control) : QObject(control), control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets the control handle the event as usual.
        if (watched != control_ || event->type() != QEvent::Wheel || control_->hasFocus())
            return false;
        QWidget* parent = control_->parentWidget();
        if (!parent)
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The position must be in the parent's coordinates: (5, 5) in a control at (20, 300)
        // becomes (25, 305).
        QWheelEvent passed(control_->mapToParent(wheel->position()), wheel->globalPosition(), wheel->pixelDelta(),
                           wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                           wheel->inverted(), wheel->source());
        QApplication::sendEvent(parent, &passed);
        // Both are needed: true keeps the event from the control, and accepting it stops Qt from
        // offering it to the parent a second time.
        wheel->accept();
        return true;
    }

private:
    QWidget* control_;
};

} // namespace

void TakeWheelOnlyWithFocus(QWidget* control)
{
    control->installEventFilter(new WheelWithFocusFilter(control));
}
