#pragma once
#include "platform/mss/Mss.h"
#include "platform/mss/MssCallLog.h"

#include <cstdint>
#include <span>
#include <string>

// How arguments appear in the call log.
std::string MssArg(S32 value);
std::string MssArg(U32 value);
std::string MssArg(F32 value); // 4 significant digits
std::string MssArg(HDIGDRIVER driver);
std::string MssArg(HSAMPLE sample);
std::string MssArg(HSTREAM stream);
std::string MssArg(H3DPOBJECT object);
std::string MssArg(const char* text); // quoted, or null
std::string MssArg(const void* data); // "image" or "null"
std::string MssArg(std::span<const std::uint8_t> image); // "44 bytes"
std::string MssArg(S32* out);         // "out" or "null"
std::string MssArg(F32* out);
std::string MssArg(void** out);
std::string MssArg(HDIGDRIVER* out);
std::string MssArg(const WAVEFORMATEX* format); // "{tag,channels,rate,bits}"

// Appends the call when the log is enabled; arguments are formatted only then.
template <typename... Args> void LogMssCall(const char* call, const Args&... args)
{
    if (MssCalls().Enabled())
        MssCalls().Add({call, {MssArg(args)...}, {}});
}

// The same for a call with a result; returns the result.
template <typename Result, typename... Args> Result LogMssResult(Result result, const char* call, const Args&... args)
{
    if (MssCalls().Enabled())
        MssCalls().Add({call, {MssArg(args)...}, MssArg(result)});
    return result;
}
