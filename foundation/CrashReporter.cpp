/*
 * Turns an unhandled exception into a text stack trace and hands it to a replaceable callback,
 * which by default shows a message box. Installing loads the program's symbols and registers the
 * filter; on a crash the filter walks the stack, formats each frame through the symbol lookup and
 * passes the joined text on. Separately, call stacks can be captured as compact records whose file
 * names live in a shared table. Results are returned in static buffers, so a later call overwrites
 * them.
 */
#include "foundation/CrashReporter.h"

#include "platform/win32/CrashSymbols.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/StringCompare.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kMaxWalkedFrames = 256;
constexpr int kLineBufferSize = 1024;

// Lets the filter tell an exception raised during the stack walk from one raised inside the
// callback.
enum FilterState : int { kIdle = 0, kInFilter = 1, kInCallback = 2 };

bool g_installed = false;
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;
char g_programPath[kCrashProgramPathSize];
std::atomic<CrashCallback> g_callback{DefaultCrashCallback};
std::atomic<int> g_filterState{kIdle};
std::vector<std::string> g_sourceFiles;
char g_line[kLineBufferSize];
char g_trace[kCrashTraceSize];
char g_symbolName[kCrashSymbolNameSize];
const char kNoLine[] = "?";

// Index of pc among the walked frames, or -1.
int FindFrame(const std::uintptr_t* frames, int count, std::uintptr_t pc)
{
    for (int i = 0; i < count; ++i)
        if (frames[i] == pc)
            return i;
    return -1;
}
}

int InstallCrashHandler(const char* programPath)
{
    // Rejecting a length equal to the buffer size keeps room for the terminating null.
    if (!programPath || std::strlen(programPath) >= sizeof g_programPath)
        return -3;
    g_sourceFiles.clear();
    std::strcpy(g_programPath, programPath);
    // Opened only to prove that the file can be read, before any symbols are touched.
    int fd = open(g_programPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -3;
    close(fd);
    if (!OpenCrashSymbols(g_programPath))
        return -1;
    if (!LoadCrashSymbols()) {
        CloseCrashSymbols();
        return -4;
    }
    g_previousFilter = SetUnhandledExceptionFilter(CrashExceptionFilter);
    g_installed = true;
    return 0;
}

void UninstallCrashHandler()
{
    CloseCrashSymbols();
    g_sourceFiles.clear();
    g_installed = false;
}

bool IsCrashHandlerInstalled()
{
    return g_installed;
}

void SetCrashCallback(CrashCallback callback)
{
    g_callback = callback;
}

void DefaultCrashCallback(const char* trace)
{
    MessageBoxA(nullptr, trace, "Internal Program Error", MB_ICONHAND);
}

LONG CrashExceptionFilter(EXCEPTION_POINTERS* exception)
{
    int state = g_filterState.load();
    if (state == kInCallback) {
        MessageBoxA(nullptr, "Exception in application exception handler", "Error", MB_ICONEXCLAMATION);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    // Nothing sets the state back to idle, so an exception after a finished report also ends here.
    if (state == kInFilter) {
        MessageBoxA(nullptr, "Exception in exception filter", "Error", MB_ICONEXCLAMATION);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    g_filterState = kInFilter;
    const char* trace = WalkCrashStack(exception);
    CrashCallback callback = g_callback.load();
    // Without a callback the trace is still built and stays in g_trace.
    if (!callback)
        return EXCEPTION_EXECUTE_HANDLER;
    g_filterState = kInCallback;
    callback(trace);
    g_filterState = kInFilter;
    return EXCEPTION_EXECUTE_HANDLER;
}

const char* WalkCrashStack(EXCEPTION_POINTERS* exception)
{
    g_trace[0] = 0;
    g_trace[kCrashTraceSize - 1] = 0;
    std::uintptr_t frames[kMaxWalkedFrames];
    int count = CaptureStackAddresses(frames, kMaxWalkedFrames);
    std::uintptr_t pc = exception && exception->ContextRecord ? exception->ContextRecord->Pc : 0;
    // The walk starts inside the handler itself, so frames before the faulting pc are left out. If
    // pc is not among them, it alone is reported.
    int first = FindFrame(frames, count, pc);
    if (first < 0) {
        frames[0] = pc;
        first = 0;
        count = 1;
    }
    std::size_t used = 0;
    bool started = false;
    for (int i = first; i < count; ++i) {
        const char* line = FormatStackFrame(frames[i]);
        // A formatted line begins with a hexadecimal digit, so '?' can only be kNoLine. Such
        // frames are skipped until the first line is printed; after that, one ends the trace.
        if (line[0] == '?') {
            if (started)
                break;
            continue;
        }
        started = true;
        std::size_t length = std::strlen(line);
        // Only whole lines are added, and one byte stays free for the null.
        if (used + length > kCrashTraceSize - 1)
            break;
        std::memcpy(g_trace + used, line, length + 1);
        used += length;
    }
    return g_trace;
}

const char* FormatStackFrame(std::uintptr_t address)
{
    SourceLine line;
    if (!LookUpSourceLine(address, line))
        return kNoLine;
    char symbol[kCrashSymbolNameSize];
    LookUpSymbolName(address, symbol, sizeof symbol);
    int length = std::snprintf(g_line, sizeof g_line, "%08" PRIxPTR "+%d -> %s:%d : %s()\n", address,
        line.displacement, line.file, line.line, symbol);
    // snprintf returns the untruncated length; a line cut short gets its newline back just before
    // the null, so that the next one starts cleanly.
    if (length >= static_cast<int>(sizeof g_line))
        g_line[sizeof g_line - 2] = '\n';
    return g_line;
}

int AddSourceFileName(const char* name)
{
    if (!name)
        return -1;
    // Names differing only in case share one index. An index holds until the list is cleared by
    // installing or uninstalling.
    for (std::size_t i = 0; i < g_sourceFiles.size(); ++i)
        if (EqualsNoCase(g_sourceFiles[i], name))
            return static_cast<int>(i);
    if (g_sourceFiles.size() >= kMaxSourceFileNames)
        return -1;
    g_sourceFiles.emplace_back(name);
    return static_cast<int>(g_sourceFiles.size() - 1);
}

const char* GetSourceFileName(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= g_sourceFiles.size())
        return "<unknown>";
    return g_sourceFiles[static_cast<std::size_t>(index)].c_str();
}

int CaptureCallStack(int framesToSkip, int countAdjustment, CallRecord* records, int maxRecords)
{
    CallRecord store[kMaxCallRecords];
    int limit = std::clamp(maxRecords, 0, kMaxCallRecords);
    int recorded = 0;
    std::uintptr_t frames[kMaxWalkedFrames];
    int count = CaptureStackAddresses(frames, kMaxWalkedFrames);
    // Skipping counts walked frames, with or without line information, while the limit counts
    // recorded ones.
    for (int i = std::max(framesToSkip, 0); i < count && recorded < limit; ++i) {
        SourceLine line;
        if (!LookUpSourceLine(frames[i], line))
            continue;
        auto file = static_cast<std::uint32_t>(AddSourceFileName(line.file));
        store[recorded++] = {(file & 0xFFF) | static_cast<std::uint32_t>(line.line) << 12, frames[i]};
    }
    // The adjustment drops records from the end: 10 recorded with 3 copies the first 7. A negative
    // one changes nothing.
    int copied = std::clamp(recorded - countAdjustment, 0, recorded);
    std::copy(store, store + copied, records);
    return copied;
}

const char* GetSymbolNameAt(const CallRecord& record)
{
    LookUpSymbolName(record.address, g_symbolName, sizeof g_symbolName);
    return g_symbolName;
}
