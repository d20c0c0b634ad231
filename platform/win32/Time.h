#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>

// Millisecond clocks: GetTickCount and the multimedia timer. Both count from
// one monotonic source (CLOCK_MONOTONIC unless a test installs its own) and
// wrap around after 2^32 ms, as on Windows.

using MMRESULT = UINT;
enum : MMRESULT {
    TIMERR_NOERROR = 0,
    TIMERR_NOCANDO = 97,
};

DWORD GetTickCount();
DWORD timeGetTime();
// The timer's resolution is always 1 ms here; the calls only check that
// periods are begun and ended in pairs (1 to 1000000 ms, as on Windows).
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

// Where the time comes from: nanoseconds on a monotonic scale.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual std::uint64_t Nanoseconds() = 0;
};

// Installs a source (null restores CLOCK_MONOTONIC); returns the previous one.
TimeSource* SetTimeSource(TimeSource* source);
