#include "testing/FakeClock.h"

FakeClock::FakeClock(std::uint64_t startMilliseconds)
    : ns_(startMilliseconds * 1000000u), previous_(SetTimeSource(this))
{
}

FakeClock::~FakeClock()
{
    SetTimeSource(previous_);
}
