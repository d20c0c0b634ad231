/*
 * Runs the crash reporter against real faults and checks what it prints. Tests that crash do so in
 * the child process of EXPECT_EXIT, which installs the handler, faults in a helper with a known
 * name, and is judged by its ending signal and its stderr. The other tests call the install,
 * formatting, file name and capture functions directly. The handler, the exception filter and the
 * source file names are shared by the process, so those tests uninstall when they finish.
 */
#include "foundation/CrashReporter.h"

#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
// The running test binary itself, so that addresses of the helpers below can be resolved to names
// and lines.
constexpr const char* kProgram = "/proc/self/exe";
volatile int g_sink = 0;

void WriteError(const char* text)
{
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Kept out of line to have a frame of its own in the trace. In the helpers below, the write to
// g_sink after a call also stops that call from becoming a tail call, which would drop the frame.
__attribute__((noinline)) void CrashInsideThisFunction(std::uintptr_t address)
{
    *reinterpret_cast<volatile int*>(address) = 1;
    g_sink = g_sink + 1;
}

__attribute__((noinline)) void RaiseInsideThisFunction(int signal)
{
    if (signal == SIGABRT)
        std::abort();
    raise(signal);
    g_sink = g_sink + 1;
}

// Recursion deep enough to give more frames than any limit.
__attribute__((noinline)) int RecurseThenCapture(int depth, int adjustment, CallRecord* records, int max)
{
    if (depth == 0)
        return CaptureCallStack(0, adjustment, records, max);
    int count = RecurseThenCapture(depth - 1, adjustment, records, max);
    g_sink = g_sink + 1;
    return count;
}

__attribute__((noinline)) void RecurseThenCrash(int depth)
{
    if (depth == 0)
        CrashInsideThisFunction(8);
    else
        RecurseThenCrash(depth - 1);
    g_sink = g_sink + 1;
}

// Checks the trace of RecurseThenCrash(200) and says so on stderr.
void CheckLongTrace(const char* trace)
{
    std::size_t length = std::strlen(trace);
    // The length test comes first and guards the subtraction of 19, the length of
    // "RecurseThenCrash()" with its line feed. Ending on exactly that text shows that the trace
    // was shortened between lines and not inside one.
    bool fits = length > 3000 && length < kCrashTraceSize && trace[length - 1] == '\n' &&
        std::strstr(trace, "RecurseThenCrash()") && std::strncmp(trace + length - 19, "RecurseThenCrash()\n", 19) == 0;
    // On failure the trace itself is printed, so the expected text does not match and the trace
    // shows up in the test output.
    WriteError(fits ? "whole lines fit" : trace);
}

void CrashingCallback(const char*)
{
    CrashInsideThisFunction(16);
}

void InstallOrDie()
{
    // A normal exit is not death by a signal, so a failed install cannot pass for the expected
    // crash.
    if (InstallCrashHandler(kProgram) != 0)
        _exit(3);
}
}

TEST(CrashReporterDeathTest, CrashReportNamesTheFunctionAndItsLine)
{
    // Address 8 lies in the unmapped first page, so the store raises SIGSEGV. The pattern wants
    // the faulting function and its caller on neighbouring lines, with no frame of the handler
    // between them.
    EXPECT_EXIT(
        {
            InstallOrDie();
            CrashInsideThisFunction(8);
        },
        testing::KilledBySignal(SIGSEGV),
        "\\[Internal Program Error\\] [0-9a-f]{8,}\\+[0-9]+ -> [^\n]*CrashReporterTest.cpp:[0-9]+ : "
        "[^\n]*CrashInsideThisFunction\\(\\)\n[^\n]*CrashReporterTest.cpp:[0-9]+ : "
        "CrashReporterDeathTest_CrashReportNamesTheFunctionAndItsLine_Test::TestBody\\(\\)\n");
}

TEST(CrashReporterDeathTest, EverySignalOfACrashIsReported)
{
    // The pattern lets other frames come first, since raise and abort add their own above the
    // helper.
    for (int signal : {SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        EXPECT_EXIT(
            {
                InstallOrDie();
                RaiseInsideThisFunction(signal);
            },
            testing::KilledBySignal(signal), 
            "\\[Internal Program Error\\](.|\n)*CrashReporterTest.cpp:[0-9]+ : [^\n]*RaiseInsideThisFunction\\(\\)\n")
            << strsignal(signal);
    }
}

TEST(CrashReporterDeathTest, WithoutCallbackNothingIsShown)
{
    // The process must still die by the signal when there is nobody to report to.
    EXPECT_EXIT(
        {
            InstallOrDie();
            SetCrashCallback(nullptr);
            CrashInsideThisFunction(8);
        },
        testing::KilledBySignal(SIGSEGV), testing::Not(testing::HasSubstr("Internal Program Error")));
}

TEST(CrashReporterDeathTest, ALongTraceKeepsWholeLines)
{
    // The anchors allow nothing else on stderr, so a report printed beside the callback's text
    // would fail too.
    EXPECT_EXIT(
        {
            InstallOrDie();
            SetCrashCallback(CheckLongTrace);
            RecurseThenCrash(200);
        },
        testing::KilledBySignal(SIGSEGV), "^whole lines fit$");
}

TEST(CrashReporterDeathTest, FaultsInsideTheReportAreCaught)
{
    // The callback faults while the first fault is being reported. That must end in a short
    // message and the original kind of death, not in a loop.
    EXPECT_EXIT(
        {
            InstallOrDie();
            SetCrashCallback(CrashingCallback);
            CrashInsideThisFunction(8);
        },
        testing::KilledBySignal(SIGSEGV), "\\[Error\\] Exception in application exception handler");

    // The filter stays "inside the filter" after a report, as after a fault
    // in the walk.
    EXPECT_EXIT(
        {
            SetCrashCallback(nullptr);
            EXCEPTION_POINTERS none;
            CrashExceptionFilter(&none);
            LONG result = CrashExceptionFilter(&none);
            std::exit(result == EXCEPTION_EXECUTE_HANDLER ? 0 : 1);
        },
        testing::ExitedWithCode(0), "\\[Error\\] Exception in exception filter");
}

TEST(CrashReporter, InstallReportsWhatFailed)
{
    // The long path is 301 characters. The order matters: the failing installs come first, so each
    // must leave the handler uninstalled, and the good one comes last to give the uninstall below
    // something to remove.
    TempDir dir;
    WriteFileBytes("not a program", "plain text\n");
    struct Case {
        std::string path;
        int result;
    } cases[] = {
        {"missing program", -3},
        {"/" + std::string(300, 'p'), -3},
        {(dir.Path() / "not a program").string(), -4},
        {kProgram, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstallCrashHandler(c.path.c_str()), c.result) << c.path;
        EXPECT_EQ(IsCrashHandlerInstalled(), c.result == 0) << c.path;
    }
    UninstallCrashHandler();
    EXPECT_FALSE(IsCrashHandlerInstalled());
    SetUnhandledExceptionFilter(nullptr);
}

TEST(CrashReporter, FramesAreFormattedFromTheirSymbols)
{
    ASSERT_EQ(InstallCrashHandler(kProgram), 0);
    auto address = reinterpret_cast<std::uintptr_t>(&CrashInsideThisFunction);
    // Copied to a string, so later calls cannot change the text that is compared further down.
    std::string line = FormatStackFrame(address);
    EXPECT_THAT(line, testing::MatchesRegex("[0-9a-f]{8,}\\+0 -> .*CrashReporterTest.cpp:[0-9]+ : "
                                            ".*CrashInsideThisFunction\\(\\)\n"));
    EXPECT_STREQ(FormatStackFrame(0), "?");

    // A context with just a program counter gives a trace of one frame, equal to the formatted
    // line.
    CONTEXT context;
    context.Pc = address;
    EXCEPTION_POINTERS pointers{nullptr, &context};
    EXPECT_EQ(std::string(WalkCrashStack(&pointers)), line);

    ScriptedMessageBoxes boxes;
    boxes.Answer(IDOK);
    DefaultCrashCallback("trace");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "trace");
    EXPECT_EQ(boxes.Shown()[0].caption, "Internal Program Error");
    EXPECT_EQ(boxes.Shown()[0].flags, unsigned(MB_ICONHAND));
    UninstallCrashHandler();
    SetUnhandledExceptionFilter(nullptr);
}

TEST(CrashReporter, SourceFileNamesAreCappedAndFoundWithoutCase)
{
    // Empties the table first, because the loop expects the indices to start at 0.
    UninstallCrashHandler();
    EXPECT_STREQ(GetSourceFileName(0), "<unknown>");
    for (int i = 0; i < kMaxSourceFileNames; ++i)
        ASSERT_EQ(AddSourceFileName(("src\\file" + std::to_string(i) + ".cpp").c_str()), i);
    // The table is full here. A known name is still found, whatever its case, while a new one gets
    // -1.
    EXPECT_EQ(AddSourceFileName("SRC\\FILE17.CPP"), 17);
    EXPECT_EQ(AddSourceFileName("src\\one more.cpp"), -1);
    EXPECT_STREQ(GetSourceFileName(17), "src\\file17.cpp");
    EXPECT_STREQ(GetSourceFileName(kMaxSourceFileNames), "<unknown>");
    EXPECT_STREQ(GetSourceFileName(-1), "<unknown>");
    UninstallCrashHandler();
    EXPECT_STREQ(GetSourceFileName(0), "<unknown>");
}

TEST(CrashReporter, CallStackCaptureIsClamped)
{
    ASSERT_EQ(InstallCrashHandler(kProgram), 0);
    // The count is max, capped at kMaxCallRecords, less the adjustment and not below 0: 3 - 2
    // gives 1, and 3 - 10 gives 0.
    struct Case {
        int adjustment;
        int max;
        int count;
    } cases[] = {{0, 100, kMaxCallRecords}, {0, 3, 3}, {2, 3, 1}, {10, 3, 0}, {0, 0, 0}, {-1, -5, 0}};
    for (const Case& c : cases) {
        CallRecord records[kMaxCallRecords + 8];
        EXPECT_EQ(RecurseThenCapture(80, c.adjustment, records, c.max), c.count) << c.adjustment << " " << c.max;
    }

    CallRecord records[4];
    ASSERT_EQ(RecurseThenCapture(5, 0, records, 4), 4);
    EXPECT_THAT(GetSymbolNameAt(records[0]), testing::HasSubstr("CaptureCallStack"));
    EXPECT_THAT(GetSymbolNameAt(records[1]), testing::HasSubstr("RecurseThenCapture"));
    // The low 12 bits of packed are the index of the source file name and the bits above them the
    // line number. Two frames of the same function therefore share the index.
    EXPECT_THAT(GetSourceFileName(records[1].packed & 0xFFF), testing::EndsWith("CrashReporterTest.cpp"));
    EXPECT_GT(records[1].packed >> 12, 0u);
    EXPECT_EQ(records[1].packed & 0xFFF, records[2].packed & 0xFFF);
    UninstallCrashHandler();
    SetUnhandledExceptionFilter(nullptr);
}
