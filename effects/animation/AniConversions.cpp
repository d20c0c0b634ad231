/*
 * Converts key times between integer milliseconds and float seconds, and compares keys within a
 * tolerance, which the reader uses to shorten constant tracks.
 */
#include "effects/animation/AniConversions.h"

#include <cmath>

void MillisecondsToSeconds(float* out, int count, const std::int32_t* milliseconds)
{
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<float>(milliseconds[i]) * 0.001f;
}

void UnsignedMillisecondsToSeconds(float* out, int count, const std::uint32_t* milliseconds)
{
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<float>(milliseconds[i]) * 0.001f;
}

std::int32_t TruncateToInt32(float x)
{
    // The negated test also catches NaN, which is not below 0 and so gives 0; the cast at the end
    // is undefined for NaN and for values out of range.
    if (!(x > -2147483648.0f))
        return x < 0.0f ? INT32_MIN : 0;
    if (!(x < 2147483648.0f))
        return INT32_MAX;
    return static_cast<std::int32_t>(x);
}

void SecondsToMilliseconds(std::int32_t* out, int count, const float* seconds)
{
    for (int i = 0; i < count; ++i)
        out[i] = TruncateToInt32(seconds[i] * 1000.0f + 0.5f);
}

bool KeysAlmostEqual3(const Vector3& a, const Vector3& b, float epsilon)
{
    return std::fabs(a.x - b.x) < epsilon && std::fabs(a.y - b.y) < epsilon && std::fabs(a.z - b.z) < epsilon;
}

bool KeysAlmostEqual4(const Quaternion& a, const Quaternion& b, float epsilon)
{
    // The negated less-than makes a NaN component count as a difference. A quaternion and its
    // negative also differ here.
    for (int c = 0; c < 4; ++c)
        if (!(std::fabs(a[c] - b[c]) < epsilon))
            return false;
    return true;
}
