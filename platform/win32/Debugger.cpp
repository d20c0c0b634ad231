#include "platform/win32/Debugger.h"

#include <cstdio>

namespace {
DebugOutputCapture& Capture()
{
    static DebugOutputCapture capture;
    return capture;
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
