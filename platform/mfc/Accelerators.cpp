/*
 * Turns key presses into frame commands. A filter on the application object sees the events before
 * their receivers do, asks TranslatesAccelerators whether the focus leaves the key free, and hands
 * the virtual key and modifiers to the main frame, which searches its accelerator table. A key
 * that finds no entry goes on to the focus widget as usual.
 */
#include "platform/mfc/Accelerators.h"

#include "platform/mfc/Dialog.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WndWidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

class AcceleratorFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // keys go to the focus widget: the receiver is where the focus is
        if (!TranslatesAccelerators(static_cast<QWidget*>(watched)))
            return false;
        auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
        if (!frame)
            return false;
        UINT vk = VirtualKeyOf(*key);
        // True from the filter ends the event, so the widget does not see a key that was taken. A
        // key with no virtual key code (0) is passed on without a search.
        return vk && frame->TranslateAccelerator(vk, AcceleratorModifiers(*key));
    }
};

} // namespace

BYTE AcceleratorModifiers(const QKeyEvent& event)
{
    BYTE modifiers = 0;
    if (event.modifiers() & Qt::ShiftModifier)
        modifiers |= FSHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        modifiers |= FCONTROL;
    if (event.modifiers() & Qt::AltModifier)
        modifiers |= FALT;
    return modifiers;
}

bool TranslatesAccelerators(QWidget* focus)
{
    // a modal dialog (a file or colour dialog, a message box) keeps its keys
    if (QApplication::activeModalWidget())
        return false;
    if (!focus)
        return true;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
        || qobject_cast<QAbstractSpinBox*>(focus))
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        return false;
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        // Covers modeless dialogs too, which the modal check above misses. The widget must be the
        // dialog's own, not merely one that FromWidget maps to it.
        if (dynamic_cast<CDialog*>(CWnd::FromWidget(widget)) && CWnd::FromWidget(widget)->GetWidget() == widget)
            return false;
        if (widget->isWindow()) {
            // a dialog of the toolkit's own, a menu or a drop-down list
            if (qobject_cast<QDialog*>(widget) || widget->windowType() == Qt::Popup)
                return false;
            // The search ends at the first window, so a dialog that owns this window does not
            // count.
            break;
        }
    }
    return true;
}

void InstallAcceleratorFilter()
{
    static AcceleratorFilter* filter = nullptr;
    // A call before the application object exists installs nothing, and a later call can still do
    // so.
    if (filter || !qApp)
        return;
    filter = new AcceleratorFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

bool CFrameWnd::TranslateAccelerator(UINT key, BYTE modifiers)
{
    if (!accelerators_)
        return false;
    for (const AcceleratorResource& entry : accelerators_->entries) {
        if (!(entry.flags & FVIRTKEY) || entry.key != key)
            continue;
        // The modifiers must match exactly: Ctrl+Shift with a key (FCONTROL | FSHIFT) does not run
        // the entry for Ctrl alone.
        if ((entry.flags & (FSHIFT | FCONTROL | FALT)) != modifiers)
            continue;
        // a disabled command's key does nothing, but it is still taken
        ExecuteCommand(entry.command);
        UpdateBars();
        return true;
    }
    return false;
}
