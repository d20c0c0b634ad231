/*
 * Checks that tasks posted by a worker wait until the UI thread processes events, then run there
 * in posting order.
 */
#include "platform/mfc/UiThread.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(UiThread, TasksPostedFromWorkersRunOnTheUiThreadInOrder)
{
    TestApplication();
    std::vector<int> ran;
    std::vector<bool> onUiThread;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            PostToUiThread([&, i] {
                ran.push_back(i);
                onUiThread.push_back(QThread::currentThread() == qApp->thread());
            });
    });
    // Joining first means all three tasks are posted, and the unguarded vectors are touched by one
    // thread only.
    worker.join();
    EXPECT_TRUE(ran.empty()); // nothing runs before the UI thread takes its events
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onUiThread, (std::vector<bool>{true, true, true}));
}

} // namespace
