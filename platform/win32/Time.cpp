/*
 * Derives both tick functions from one nanosecond reading, taken from the installed source or else
 * from the monotonic clock. Beside that it counts open timer periods, which have no effect on the
 * ticks.
 */
#include "platform/win32/Time.h"

#include <ctime>
#include <map>

namespace {
// Borrowed, not owned: an installed source must stay alive until another one or null replaces it.
TimeSource* g_source = nullptr;
// period -> begun and not yet ended; made on first use, as clocks begin
// periods while the program's global objects are constructed
std::map<UINT, int>& Periods()
{
    static std::map<UINT, int> periods;
    return periods;
}

constexpr UINT kMinPeriod = 1;
constexpr UINT kMaxPeriod = 1000000;

std::uint64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

DWORD Milliseconds()
{
    std::uint64_t ns = g_source ? g_source->Nanoseconds() : MonotonicNanoseconds();
    // The division is done in 64 bits and only its result is cut to 32, so 4294967295 is followed
    // by 0 and unsigned differences stay right across the wrap.
    return static_cast<DWORD>(ns / 1000000u);
}
}

TimeSource* SetTimeSource(TimeSource* source)
{
    TimeSource* previous = g_source;
    g_source = source;
    return previous;
}

DWORD GetTickCount()
{
    return Milliseconds();
}

DWORD timeGetTime()
{
    return Milliseconds();
}

MMRESULT timeBeginPeriod(UINT period)
{
    if (period < kMinPeriod || period > kMaxPeriod)
        return TIMERR_NOCANDO;
    ++Periods()[period];
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period)
{
    auto it = Periods().find(period);
    if (it == Periods().end())
        return TIMERR_NOCANDO;
    // The entry goes with its last end, so one end too many finds nothing and gets TIMERR_NOCANDO.
    if (--it->second == 0)
        Periods().erase(it);
    return TIMERR_NOERROR;
}
