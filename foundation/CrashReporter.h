#pragma once
#include "platform/win32/CrashSignals.h"

#include <cstdint>

// A process-wide crash handler that turns a crash into a readable stack
// trace, one line per frame:
//     "%08lx+%d -> %s:%d : %s()\n"
// (address, bytes into its source line, source file, line, function). The
// trace goes to the crash callback; the default one shows it in a message
// box. Also a table of source-file names and the capture of the current
// call stack as compact records.

using CrashCallback = void (*)(const char* trace);

constexpr int kMaxSourceFileNames = 2048;
constexpr int kMaxCallRecords = 64;
constexpr int kCrashTraceSize = 4096;
constexpr int kCrashSymbolNameSize = 256;
constexpr int kCrashProgramPathSize = 256;

// One frame of CaptureCallStack.
struct CallRecord {
    std::uint32_t packed = 0;      // (source-file index & 0xFFF) | (line << 12)
    std::uintptr_t address = 0;
};

// 0, or -1 when symbol look-up cannot start, -3 when the program file cannot
// be opened (or its path has more than 255 characters), -4 when its
// debugging symbols cannot be loaded. On failure nothing is installed.
int InstallCrashHandler(const char* programPath);
// Ends symbol look-up and empties the source-file table; the exception
// filter stays in place.
void UninstallCrashHandler();
bool IsCrashHandlerInstalled();

// Null means no callback: a crash then shows nothing.
void SetCrashCallback(CrashCallback callback);
void DefaultCrashCallback(const char* trace);

// Always EXCEPTION_EXECUTE_HANDLER: the process ends.
LONG CrashExceptionFilter(EXCEPTION_POINTERS* exception);
// The trace from the faulting frame down to the first frame without line
// information (frames without it above the first one with it, inside the
// system libraries that raised the signal, are passed over). Lines that
// would not fit the 4095 characters are left out.
const char* WalkCrashStack(EXCEPTION_POINTERS* exception);
// One trace line, or "?" without line information.
const char* FormatStackFrame(std::uintptr_t address);

// The index of a name equal without regard to case, else of a new copy;
// -1 when the table holds 2048 names.
int AddSourceFileName(const char* name);
// "<unknown>" for an index outside the table.
const char* GetSourceFileName(int index);

// Records the calling thread's stack: passes over the first framesToSkip
// frames (frame 0 is CaptureCallStack itself), then records frames with line
// information, at most min(maxRecords, 64); copies the first
// (recorded - countAdjustment) records, clamped to 0, and returns how many.
int CaptureCallStack(int framesToSkip, int countAdjustment, CallRecord* records, int maxRecords);
// The function at the record's address, in a buffer reused by every call.
const char* GetSymbolNameAt(const CallRecord& record);
