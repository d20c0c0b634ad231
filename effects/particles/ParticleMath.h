#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Float to int as the x87 stores it: out of range or not a number gives INT_MIN.
inline std::int32_t FloatToInt32(float value)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Nearest integer, halves to even, in the default rounding mode. Below 2^23
// adding and taking away 2^23 rounds without a library call.
inline float RoundHalfEven(float value)
{
    constexpr float kTwo23 = 8388608.0f;
    if (value >= 0.0f && value < kTwo23)
        return (value + kTwo23) - kTwo23;
    if (value < 0.0f && value > -kTwo23)
        return (value - kTwo23) + kTwo23;
    return std::nearbyint(value);
}

// Below 2^23 the rounded value always fits.
inline std::int32_t RoundToInt32(float value)
{
    constexpr float kTwo23 = 8388608.0f;
    if (value >= 0.0f && value < kTwo23) [[likely]]
        return static_cast<std::int32_t>((value + kTwo23) - kTwo23);
    return FloatToInt32(RoundHalfEven(value));
}

// Toward zero, low 16 bits.
inline std::uint16_t TruncateToU16(float value) { return static_cast<std::uint16_t>(FloatToInt32(value)); }

// 2 pi as the particle code holds it (pi as the float 3.1415927).
constexpr float kParticleTwoPi = 2.0f * 3.1415927f;
