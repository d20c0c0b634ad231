/*
 * Wraps the task in a queued call on the application object, so it runs later in that object's
 * thread; without an application it is dropped.
 */
#include "platform/mfc/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>

void PostToUiThread(std::function<void()> task)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(application, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}
