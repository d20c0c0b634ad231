#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Vector3.h"

#include <cstdint>

// A rotation (x, y, z, w), w the scalar part; the identity is (0, 0, 0, 1).
// The default constructor leaves the components undefined.
struct Quaternion {
    float x, y, z, w;

    Quaternion() = default;
    Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    // 0 x, 1 y, 2 z, any other index w.
    float& operator[](int i);
    float operator[](int i) const;

    // this x q, this on the left.
    Quaternion Multiply(const Quaternion& q) const;
    // (axis sin(angle / 2), cos(angle / 2)); the axis is not normalised.
    void SetRotationAxis(const Vector3& axis, float angle);
    // (s v, w), for a sine and cosine taken from the sine table.
    void SetScaledAxis(const Vector3& v, float s, float scalar);
    Quaternion Conjugate() const;
    // A quaternion shorter than 0.00001 becomes the identity.
    void Normalize();
    void GetAxisAngle(Vector3& axis, float& angle) const;
    void SetEulerAngles(float ax, float ay, float az);
    void GetEulerAngles(float& ax, float& ay, float& az) const;
    // Angle of the turned x axis in the x-z plane.
    float GetHeading() const;
    // From the upper 3x3 of a rotation matrix built as GetMatrix builds it.
    void SetFromMatrix(const Matrix4& m);

    // The rotation matrix: row-vector convention, so a +90 degree turn about
    // z maps (1, 0, 0) to (0, -1, 0).
    Matrix4 GetMatrix() const;

    // From this (t = 0) to q (t = 1) along the shorter arc; not renormalised.
    Quaternion Slerp(const Quaternion& q, float t) const;
    // Per-interval values for SlerpPrepared: the negate flag, the angle
    // (-1 for linear interpolation) and 1 / sin(angle).
    void PrepareSlerp(const Quaternion& q, std::uint8_t& negate, float& angle, float& inverseSine) const;
    Quaternion SlerpPrepared(const Quaternion& q, float t, std::uint8_t negate, float angle, float inverseSine) const;
};
static_assert(sizeof(Quaternion) == 16);

inline Quaternion operator+(const Quaternion& a, const Quaternion& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

inline Quaternion operator*(const Quaternion& q, float s)
{
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}

inline float QuaternionDot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
