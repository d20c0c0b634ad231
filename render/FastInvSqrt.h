#pragma once
#include "foundation/Vector3.h"

#include <bit>
#include <cstdint>

// 256 reciprocal square roots, indexed by the lowest exponent bit and the top
// seven mantissa bits of a float, with the exponent bias folded in.
extern std::uint32_t g_invSqrtTable[256];

// Fills the table; it is also filled before main, so calling it is optional.
void BuildInvSqrtTable();

// 1 / sqrt(x) for a positive x, within 0.2%.
inline float FastInvSqrt(float x)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    return std::bit_cast<float>(g_invSqrtTable[(bits >> 16) & 255] - ((bits >> 1) & 0x7F800000u));
}

// Scales v to unit length; a zero vector stays zero.
inline void FastNormalize(Vector3& v)
{
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    v = FastInvSqrt(squared) * v;
}
