#pragma once
#include <functional>
#include <string_view>

// The debugger output channel. On Linux it goes to stderr, as a person reads
// it (ShownFormOf); tests can capture it.
void OutputDebugStringA(const char* text);

// While set, debugger output goes to the capture function instead of stderr.
using DebugOutputCapture = std::function<void(std::string_view)>;
void SetDebugOutputCapture(DebugOutputCapture capture);
