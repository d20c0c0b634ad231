#pragma once
#include <cstddef>
#include <cstdint>

// The running program's debugging symbols and stack walk for the crash
// reporter, read with libbacktrace. Once loaded, every look-up works
// without the heap, so it may run in a signal handler.

// Prepares look-ups in the program file at path (at most 255 characters).
// False when that is impossible.
bool OpenCrashSymbols(const char* programPath);
// Reads the debugging information now, so that a crash need not; false
// when the program's own code has no line information in that file.
bool LoadCrashSymbols();
// Ends look-ups until the next OpenCrashSymbols.
void CloseCrashSymbols();

struct SourceLine {
    const char* file = nullptr; // valid until the next look-up
    int line = 0;               // 0 when unknown
    int displacement = 0;       // bytes from the start of the line's code
};

// The source line of the code at address; false without line information.
bool LookUpSourceLine(std::uintptr_t address, SourceLine& line);
// The readable name of the function at address, cut to size - 1
// characters; "" when unknown.
void LookUpSymbolName(std::uintptr_t address, char* name, std::size_t size);

// The program counters of the calling thread's stack, innermost first: the
// caller of CaptureStackAddresses is frame 0. Return addresses are reduced
// by one so that they fall inside the call; a frame interrupted by a signal
// gives its exact address. Returns the count, at most max.
int CaptureStackAddresses(std::uintptr_t* addresses, int max);
