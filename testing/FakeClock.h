#pragma once
#include "platform/win32/Time.h"

#include <cstdint>

// A time source for tests: installed while alive, moves only when told.
class FakeClock : public TimeSource {
public:
    explicit FakeClock(std::uint64_t startMilliseconds = 0);
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void AdvanceMilliseconds(std::uint64_t ms) { ns_ += ms * 1000000u; }
    void AdvanceNanoseconds(std::uint64_t ns) { ns_ += ns; }
    void SetMilliseconds(std::uint64_t ms) { ns_ = ms * 1000000u; }
    std::uint64_t Nanoseconds() override { return ns_; }

private:
    std::uint64_t ns_;
    TimeSource* previous_;
};
