/*
 * Turns a step from one time to another into a window for picking events. SetWrapped folds the
 * step into a looping clip, splitting it in two where it crosses the end, and Contains tests a
 * time according to the mode chosen.
 */
#include "effects/animation/TimeRange.h"

#include <cmath>

float PositiveFmod(float x, float m)
{
    if (!(m > 0.0f))
        return 0.0f;
    // fmod keeps the sign of x: for x = -1 and m = 4 it gives -1, and adding m makes 3.
    if (x < 0.0f)
        return std::fmod(x, m) + m;
    if (x < m)
        return x;
    return std::fmod(x, m);
}

void TimeRange::Set(float from, float to, std::uint8_t first)
{
    start = from;
    end = to;
    currentTime = to;
    mode = first ? kPlainWithStart : kPlain;
}

void TimeRange::SetWrapped(float from, float to, float length, std::uint8_t first)
{
    if (!(length > 0.0f)) {
        Set(from, to, first);
        currentTime = 0.0f;
        return;
    }
    currentTime = PositiveFmod(to, length);
    if (to < from || (to == from && !first)) {
        mode = kEmpty;
        return;
    }
    const float span = to - from;
    if (span >= length) {
        mode = kWholeClip;
        return;
    }
    // With length 10, a step from 8 to 12 has current time 2 and span 4, so s = -2: the window is
    // 8 to 10, then 0 to 2.
    const float s = currentTime - span;
    if (s >= 0.0f) {
        start = s;
        end = currentTime;
        mode = first ? kPlainWithStart : kPlain;
    } else {
        start = s + length;
        end = length;
        secondStart = 0.0f;
        secondEnd = currentTime;
        mode = first ? kWrappedWithStart : kWrapped;
    }
}

bool TimeRange::Contains(float t) const
{
    switch (mode) {
    case kWholeClip:
        return true;
    case kPlain:
        return start < t && t <= end;
    case kPlainWithStart:
        return start <= t && t <= end;
    case kWrapped:
        return (start < t && t <= end) || (secondStart <= t && t <= secondEnd);
    case kWrappedWithStart:
        return (start <= t && t <= end) || (secondStart <= t && t <= secondEnd);
    default:
        return false;
    }
}
