#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>

// Unhandled-exception filters over the signals of a crash: SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGABRT, handled on an alternate signal stack so that a
// stack overflow is reported too. The filter runs in the signal handler of
// the faulting thread; a fault inside the filter enters it again. After the
// filter returns, the process ends by the signal's default action.

struct EXCEPTION_RECORD {
    int Signal = 0;                     // SIGSEGV, ...
    void* ExceptionAddress = nullptr;   // the faulting instruction
    void* FaultAddress = nullptr;       // the address that could not be accessed
};

// The registers the stack walk starts from.
struct CONTEXT {
    std::uintptr_t Pc = 0;
    std::uintptr_t FramePointer = 0;
    std::uintptr_t StackPointer = 0;
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord = nullptr;
    CONTEXT* ContextRecord = nullptr;
};

inline constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
inline constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS* exception);

// Makes filter the one that crashes go to (null: the signals' default
// actions again); returns the previous filter.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
