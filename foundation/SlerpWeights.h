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

// Four floats of one register. The operators work lane by lane and round
// each lane as the scalar operation rounds.
typedef float Lanes __attribute__((vector_size(16)));

// For v = {x, s}, two series side by side, summed in pairs so that the
// multiplications run side by side:
// - lane 0, P(x) of degree 7 with acos x = sqrt(1 - x) P(x) on [0, 1]
//   (absolute error below 2e-8); its ninth-degree pair is 0;
// - lane 1, angle / sin(angle) for cos(angle) = 1 - s, s in [0, 1] (error
//   below 2e-8); positive terms in s keep the rounding small.
inline Lanes AcosFactorAndAngleOverSine(Lanes v)
{
    const Lanes v2 = v * v;
    const Lanes v4 = v2 * v2;
    const Lanes v8 = v4 * v4;
    const Lanes p01 = Lanes{1.5707963050f, 1.0f} + Lanes{-0.2145988016f, 0.33333536983f} * v;
    const Lanes p23 = Lanes{0.0889789874f, 0.13326656818f} + Lanes{-0.0501743046f, 0.057977803051f} * v;
    const Lanes p45 = Lanes{0.0308918810f, 0.020163489506f} + Lanes{-0.0170881256f, 0.030059175566f} * v;
    const Lanes p67 = Lanes{0.0066700901f, -0.033552996814f} + Lanes{-0.0012624911f, 0.050975758582f} * v;
    const Lanes p89 = Lanes{0.0f, -0.032591689378f} + Lanes{0.0f, 0.011162823997f} * v;
    return ((p01 + v2 * p23) + v4 * (p45 + v2 * p67)) + v8 * p89;
}

// x in lanes 0 and 1, 0 in the others. A constant of equal lanes would be
// broadcast from one float at every use; this one loads as a vector.
constexpr Lanes Pair(float x)
{
    return Lanes{x, x};
}

// SinOverArgument in lanes 0 and 1.
inline Lanes SinOverArgumentLanes(Lanes u2)
{
    const Lanes u4 = u2 * u2;
    const Lanes u8 = u4 * u4;
    const Lanes s01 = Pair(1.0f) - u2 * Pair(1.0f / 6.0f);
    const Lanes s23 = Pair(1.0f / 120.0f) - u2 * Pair(1.0f / 5040.0f);
    const Lanes s45 = Pair(1.0f / 362880.0f) - u2 * Pair(1.0f / 39916800.0f);
    return (s01 + u4 * s23) + u8 * s45;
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
    const Lanes series = AcosFactorAndAngleOverSine(Lanes{cosine, s});
    const float factor = series[0];
    const float h = series[1];
    if (t >= 0.0f && t <= 1.0f) {
        // sin(t a) / sin a = t (a / sin a) (sin(t a) / (t a)), with t a in the
        // series' quarter turn and (t a)^2 = t^2 (1 - cos a) P^2: no square
        // root and no division, so both weights follow the cosine after two
        // short series, the two weights' side by side.
        const Lanes w = {u, t};
        const Lanes sines = SinOverArgumentLanes(((w * w) * Pair(s)) * Pair(factor * factor));
        const Lanes weights = (Lanes{u, sign * t} * Pair(h)) * sines;
        return {weights[0], weights[1]};
    }
    const float angle = std::sqrt(s) * factor;
    const float inverseSine = h / angle;
    return {std::sin(u * angle) * inverseSine, sign * (std::sin(t * angle) * inverseSine)};
}
