#pragma once
// The weights of Quaternion::Slerp, inline for callers that chain slerps and
// find each dot product on their own.
#include <cmath>

// Quaternion::Slerp(p, q, t) = w0 p + w1 q; w1 is negative towards -q.
struct SlerpWeights {
    float w0;
    float w1;
};

namespace slerp_series {

// acos x = sqrt(1 - x) P(x) on [0, 1], P of degree 7 (absolute error below
// 2e-8), summed in pairs so that the multiplications run side by side.
inline float AcosFactor(float x)
{
    const float x2 = x * x;
    const float x4 = x2 * x2;
    const float p01 = 1.5707963050f - 0.2145988016f * x;
    const float p23 = 0.0889789874f - 0.0501743046f * x;
    const float p45 = 0.0308918810f - 0.0170881256f * x;
    const float p67 = 0.0066700901f - 0.0012624911f * x;
    return (p01 + x2 * p23) + x4 * (p45 + x2 * p67);
}

// sin u / u for u in [0, pi / 2], given u^2, by the series of sin u to u^11
// (truncation below 6e-8), without branches.
inline float SinOverArgument(float u2)
{
    const float u4 = u2 * u2;
    const float u8 = u4 * u4;
    const float s01 = 1.0f - u2 * (1.0f / 6.0f);
    const float s23 = 1.0f / 120.0f - u2 * (1.0f / 5040.0f);
    const float s45 = 1.0f / 362880.0f - u2 * (1.0f / 39916800.0f);
    return (s01 + u4 * s23) + u8 * s45;
}

// angle / sin(angle) for cos(angle) = 1 - s, s in [0, 1] (error below
// 2e-8); positive terms in s keep the rounding small.
inline float AngleOverSine(float s)
{
    const float s2 = s * s;
    const float s4 = s2 * s2;
    const float s8 = s4 * s4;
    const float p01 = 1.0f + 0.33333536983f * s;
    const float p23 = 0.13326656818f + 0.057977803051f * s;
    const float p45 = 0.020163489506f + 0.030059175566f * s;
    const float p67 = -0.033552996814f + 0.050975758582f * s;
    const float p89 = -0.032591689378f + 0.011162823997f * s;
    return ((p01 + s2 * p23) + s4 * (p45 + s2 * p67)) + s8 * p89;
}

} // namespace slerp_series

// For unit p and q with dot product d: along the shorter arc, linear weights
// when the cosine is above 0.99999. Always inlined: a caller that chains
// slerps waits for every instruction of it.
[[gnu::always_inline]] inline SlerpWeights SlerpWeightsForDot(float d, float t)
{
    using namespace slerp_series;
    const float sign = d < 0.0f ? -1.0f : 1.0f;
    const float cosine = std::fabs(d);
    const float u = 1.0f - t;
    if (!(cosine <= 0.99999f))
        return {u, sign * t};
    const float s = 1.0f - cosine;
    const float factor = AcosFactor(cosine);
    const float h = AngleOverSine(s);
    if (t >= 0.0f && t <= 1.0f) {
        // sin(t a) / sin a = t (a / sin a) (sin(t a) / (t a)), with t a in the
        // series' quarter turn and (t a)^2 = t^2 (1 - cos a) P^2: no square
        // root and no division, so both weights follow the cosine after two
        // short series.
        const float factor2 = factor * factor;
        return {(u * h) * SinOverArgument((u * u * s) * factor2), (sign * t * h) * SinOverArgument((t * t * s) * factor2)};
    }
    const float angle = std::sqrt(s) * factor;
    const float inverseSine = h / angle;
    return {std::sin(u * angle) * inverseSine, sign * (std::sin(t * angle) * inverseSine)};
}
