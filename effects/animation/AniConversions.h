#pragma once
#include "foundation/Quaternion.h"
#include "foundation/Vector3.h"

#include <cstdint>

// Key times: .ani files hold integer milliseconds, memory f32 seconds.
void MillisecondsToSeconds(float* out, int count, const std::int32_t* milliseconds);
// Values at or above 2^31 count as unsigned.
void UnsignedMillisecondsToSeconds(float* out, int count, const std::uint32_t* milliseconds);
// Rounded: the integer part of t x 1000 + 0.5.
void SecondsToMilliseconds(std::int32_t* out, int count, const float* seconds);
// The integer part of x, clamped to the i32 range (0 for NaN).
std::int32_t TruncateToInt32(float x);

// Every component differs by less than epsilon.
bool KeysAlmostEqual3(const Vector3& a, const Vector3& b, float epsilon);
bool KeysAlmostEqual4(const Quaternion& a, const Quaternion& b, float epsilon);
