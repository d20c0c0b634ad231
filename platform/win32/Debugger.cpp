#include "platform/win32/Debugger.h"

#include <cstdio>

namespace {
// Never destroyed, so output written by other objects' destructors at exit
// still finds it.
DebugOutputCapture& Capture()
{
    static auto* capture = new DebugOutputCapture;
    return *capture;
}
}

void OutputDebugStringA(const char* text)
{
    if (!text)
        return;
    if (Capture()) {
        Capture()(text);
        return;
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void SetDebugOutputCapture(DebugOutputCapture capture)
{
    Capture() = std::move(capture);
}
