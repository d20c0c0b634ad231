/*
 * Shows the lock keys on indicator labels by enabling or disabling them. A filter on the
 * application reads the native modifier state of each key event it sees and passes the decoded
 * result to the labels.
 */
#include "platform/mfc/LockKeys.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace {

constexpr std::uint32_t kX11LockMask = 0x02;
constexpr std::uint32_t kX11Mod2Mask = 0x10;

class LockKeyWatcher : public QObject {
public:
    // The first pane given becomes the parent, so the watcher is deleted with it and Qt then drops
    // the filter.
    LockKeyWatcher(QLabel* caps, QLabel* num, QLabel* scroll) : QObject(caps ? caps : num ? num : scroll),
                                                                  caps_(caps), num_(num), scroll_(scroll)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // X11 reports the state from just before the event: the press that turns a lock on still
        // shows it off, and its release shows it on.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            Show(LockKeysOfX11State(static_cast<QKeyEvent*>(event)->nativeModifiers()));
        return QObject::eventFilter(watched, event);
    }

private:
    void Show(const LockKeyStates& states)
    {
        if (caps_)
            caps_->setEnabled(states.caps);
        if (num_)
            num_->setEnabled(states.num);
        if (scroll_)
            scroll_->setEnabled(states.scroll);
    }
    // Panes can be destroyed one by one; a destroyed one reads as null here and is skipped.
    QPointer<QLabel> caps_, num_, scroll_;
};

} // namespace

LockKeyStates LockKeysOfX11State(std::uint32_t state)
{
    return {(state & kX11LockMask) != 0, (state & kX11Mod2Mask) != 0, false};
}

void WatchLockKeys(QLabel* caps, QLabel* num, QLabel* scroll)
{
    for (QLabel* pane : {caps, num, scroll})
        if (pane)
            pane->setEnabled(false);
    // Leaves before a watcher is made without a parent.
    if (!(caps || num || scroll) || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    qApp->installEventFilter(new LockKeyWatcher(caps, num, scroll));
}
