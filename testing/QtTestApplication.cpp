/*
 * Creates the shared QApplication on first request and deletes it when googletest tears down its
 * global environments, and offers a polling wait on the event loop.
 */
#include "testing/QtTestApplication.h"

#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/PresentSurface.h"
#include "platform/mfc/ScreenTracking.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {
QApplication* g_app = nullptr;
// QApplication keeps a reference to the argument count and uses the argument array, so both must
// outlive it and cannot be locals.
int g_argc = 1;
char g_name[] = "gui-test";
char* g_argv[] = {g_name, nullptr};

// Qt's own statics go before exit handlers run, so the application ends
// with the test program's environments.
class ApplicationTeardown : public testing::Environment {
public:
    void TearDown() override
    {
        delete g_app;
        g_app = nullptr;
    }
};
// Registered during static initialisation, before the tests run; googletest owns the object and
// deletes it. If no test asked for the application, the teardown deletes a null pointer, which
// does nothing.
testing::Environment* const g_teardown = testing::AddGlobalTestEnvironment(new ApplicationTeardown);
} // namespace

QApplication& TestApplication()
{
    if (!g_app) {
        g_app = new QApplication(g_argc, g_argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Follows setStyle, because the palette is taken from the style now in force.
        QApplication::setPalette(QApplication::style()->standardPalette());
        QApplication::setFont(DialogFont(8));
        AnnounceWindowSystem();
        FollowScreens();
    }
    return *g_app;
}

bool ProcessEventsUntil(bool (*done)(void*), void* context, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done(context) && clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition met in the last pass before the limit still counts.
    return done(context);
}
