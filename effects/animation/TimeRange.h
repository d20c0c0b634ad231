#pragma once
#include <cstdint>

// The window of clip time that one update covers; selects a clip's events.
struct TimeRange {
    enum Mode : std::int32_t {
        kEmpty = 0,
        kWholeClip = 1,
        kPlain = 2,             // start < t <= end
        kPlainWithStart = 3,    // start <= t <= end
        kWrapped = 4,           // start < t <= end, or second start <= t <= second end
        kWrappedWithStart = 5,  // start <= t <= end, or second start <= t <= second end
    };

    float start = 0.0f;
    float end = 0.0f;
    float secondStart = 0.0f;
    float secondEnd = 0.0f;
    float currentTime = 0.0f;
    std::int32_t mode = kEmpty;

    void Set(float from, float to, std::uint8_t first);
    // For looping clips: from and to are the previous and the current time,
    // reduced into 0..length. A length of 0 or less acts as Set, with
    // current time 0.
    void SetWrapped(float from, float to, float length, std::uint8_t first);
    bool Contains(float t) const;
};

// x reduced into the clip's time line; 0 for m <= 0.
float PositiveFmod(float x, float m);
