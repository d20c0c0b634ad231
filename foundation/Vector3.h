/*
 * Provides inline vector arithmetic in two styles: operators and functions that return a value,
 * and functions that write to an out argument. The latter finish reading their inputs before they
 * assign, which is what makes aliasing work.
 */
#pragma once
#include <cmath>

// Three floats. Output arguments may alias the inputs.
struct Vector3 {
    float x, y, z;
};
// Stops the build if padding or another member breaks the layout of three packed floats.
static_assert(sizeof(Vector3) == 12);

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(const Vector3& v) { return {-v.x, -v.y, -v.z}; }
inline Vector3 operator*(float s, const Vector3& v) { return {s * v.x, s * v.y, s * v.z}; }
inline Vector3 operator*(const Vector3& v, float s) { return s * v; }

// Each component is multiplied by 1 / s.
inline Vector3 operator/(const Vector3& v, float s) { return (1.0f / s) * v; }

inline float Vec3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline void Vec3Add(Vector3& out, const Vector3& a, const Vector3& b) { out = a + b; }
inline void Vec3Subtract(Vector3& out, const Vector3& a, const Vector3& b) { out = a - b; }
inline void Vec3Scale(Vector3& out, float s, const Vector3& v) { out = s * v; }

// (1 - t) a + t b.
inline void Vec3Lerp(Vector3& out, const Vector3& a, const Vector3& b, float t)
{
    // t is not clamped: 0 gives a, 1 gives b, and 2 goes as far again beyond b.
    out = (1.0f - t) * a + t * b;
}

inline void Vector3Cross(Vector3& out, const Vector3& a, const Vector3& b)
{
    // Built in a temporary because out may be a or b; writing x directly would spoil the y and z
    // terms. The x axis crossed with the y axis gives +z.
    const Vector3 r = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    out = r;
}

inline Vector3 Vec3Cross(const Vector3& a, const Vector3& b)
{
    Vector3 r;
    Vector3Cross(r, a, b);
    return r;
}

inline float Vec3Length(const Vector3& v) { return std::sqrt(Vec3Dot(v, v)); }

// A vector of squared length exactly 0 is copied unchanged.
inline void Vector3Normalize(Vector3& out, const Vector3& v)
{
    // Tiny components can underflow when squared: a vector of length 1e-30 gives 0 here and is
    // therefore copied, not scaled.
    const float squared = Vec3Dot(v, v);
    out = squared == 0.0f ? v : (1.0f / std::sqrt(squared)) * v;
}

// Exact comparison; a NaN component makes a vector unequal even to itself.
inline bool Vec3Equal(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Every component differs by less than 0.01.
inline bool Vec3NearlyEqual(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
}
