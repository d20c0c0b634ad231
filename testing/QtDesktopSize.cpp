/*
 * Makes a test run on a desktop of the size it asks for. The running desktop is compared with that
 * size first; on a mismatch the program starts its own executable again under the session tool,
 * filtered to the current test, and waits for it. An environment variable marks the child, so a
 * child that still finds the wrong size fails instead of starting yet another process.
 */
#include "testing/QtDesktopSize.h"

#include "testing/QtDesktop.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kDesktopSession = DESKTOP_SESSION;
// Set in the test's own process: the size it was started for.
constexpr const char* kSizeVariable = "DRAVOLINTH_DESKTOP_TEST_SIZE";

// Both the screen and the work area must match: for 1366x768 with panel 40 the work area has to be
// 0, 0, 1366, 728. A work area property that is missing or shorter than four words counts as no
// match.
bool DesktopIs(const DesktopSize& size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // left, top, width, height
    const std::vector<std::uint32_t> work = XProperty(0, "_NET_WORKAREA");
    return screen && screen->geometry() == QRect(0, 0, size.width, size.height) && work.size() >= 4 &&
           work[0] == 0 && work[1] == 0 && static_cast<int>(work[2]) == size.width &&
           static_cast<int>(work[3]) == size.height - size.panel;
}

// Needs a running test, because googletest has no current test info outside one.
std::string CurrentTestName()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "." + test->name();
}

// The test again under tools/desktop-session on a desktop of `size`; its exit status.
int RunOnDesktop(const DesktopSize& size)
{
    std::vector<std::string> words = {kDesktopSession,
                                      "--size",
                                      std::to_string(size.width) + "x" + std::to_string(size.height),
                                      "--panel",
                                      std::to_string(size.panel),
                                      std::filesystem::read_symlink("/proc/self/exe").string(),
                                      "--gtest_filter=" + CurrentTestName()};
    // These pointers lead into the strings of `words`, which must stay unchanged until the spawn
    // call has returned. The closing null ends the argument list.
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    // The child inherits `environ`, so the variable has to be set before the spawn. It is removed
    // right after, or a later test in this process would take itself for a child and fail instead
    // of starting its own desktop.
    setenv(kSizeVariable, DesktopSizeText(size).c_str(), 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kDesktopSession, nullptr, nullptr, arguments.data(), environ);
    unsetenv(kSizeVariable);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // A child ended by a signal has no exit status and gives -1, which the caller's comparison
    // with 0 reports as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::string DesktopSizeText(const DesktopSize& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height) + ", panel " + std::to_string(size.panel);
}

std::string DesktopSizeName(const DesktopSize& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height) + "panel" + std::to_string(size.panel);
}

void PrintTo(const DesktopSize& size, std::ostream* out)
{
    *out << DesktopSizeText(size);
}

bool OnDesktopOfSize(const DesktopSize& size)
{
    if (DesktopIs(size))
        return true;
    if (std::getenv(kSizeVariable)) {
        ADD_FAILURE() << "started for a desktop of " << std::getenv(kSizeVariable) << ", not on one of "
                      << DesktopSizeText(size);
        return false;
    }
    // The result is false even when the child passed: the test body has already run there and must
    // not run here on the wrong desktop.
    const int status = RunOnDesktop(size);
    EXPECT_EQ(status, 0) << CurrentTestName() << " on a desktop of " << DesktopSizeText(size);
    return false;
}
