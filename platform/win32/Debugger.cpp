#include "platform/win32/Debugger.h"

#include "platform/win32/WindowsForm.h"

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
    const std::string shown = ShownFormOf(text);
    if (Capture()) {
        Capture()(shown);
        return;
    }
    std::fputs(shown.c_str(), stderr);
    std::fflush(stderr);
}

void SetDebugOutputCapture(DebugOutputCapture capture)
{
    Capture() = std::move(capture);
}
