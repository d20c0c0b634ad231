/*
 * Builds, combines and interpolates rotations held as quaternions and converts them to and from
 * axis and angle, Euler angles and matrices. The conversions rely on unit length, which Normalize
 * restores. Two interpolation routes end in Blend: Slerp finds its weights afresh from the dot
 * product, while PrepareSlerp computes a flag, an angle and an inverse sine once for many
 * SlerpPrepared calls. Those values fit only the pair of quaternions they were prepared for.
 */
#include "foundation/Quaternion.h"

#include "foundation/SlerpWeights.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPreparedSlerpLinearAbove = 0.99995f;
// Negative, which acos never returns, so the sign of the angle alone selects linear weights.
constexpr float kLinearAngle = -1.0f;

// w0 this + w1 q, or w0 this - w1 q when negate.
Quaternion Blend(const Quaternion& p, const Quaternion& q, float w0, float w1, bool negate)
{
    const float s = negate ? -w1 : w1;
    return {w0 * p.x + s * q.x, w0 * p.y + s * q.y, w0 * p.z + s * q.z, w0 * p.w + s * q.w};
}

} // namespace

float& Quaternion::operator[](int i)
{
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

float Quaternion::operator[](int i) const
{
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
}

// Under the row-vector convention of GetMatrix the product turns by this first and then by q.
Quaternion Quaternion::Multiply(const Quaternion& q) const
{
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
        w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - (x * q.x + y * q.y + z * q.z)};
}

void Quaternion::SetRotationAxis(const Vector3& axis, float angle)
{
    SetScaledAxis(axis, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
}

void Quaternion::SetScaledAxis(const Vector3& v, float s, float scalar)
{
    *this = {s * v.x, s * v.y, s * v.z, scalar};
}

Quaternion Quaternion::Conjugate() const
{
    return {-x, -y, -z, w};
}

void Quaternion::Normalize()
{
    const float length = std::sqrt(QuaternionDot(*this, *this));
    if (length < 0.00001f) {
        *this = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    *this = *this * (1.0f / length);
}

void Quaternion::GetAxisAngle(Vector3& axis, float& angle) const
{
    // Rounding can leave w just beyond 1, where acos would give NaN.
    angle = 2.0f * std::acos(std::clamp(w, -1.0f, 1.0f));
    const float s = std::sin(angle / 2.0f);
    // No rotation has no axis of its own; x serves.
    axis = s == 0.0f ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{x, y, z} / s;
}

// Equals the z turn times the y turn times the x turn in the order of Multiply, each built from
// its half angle.
void Quaternion::SetEulerAngles(float ax, float ay, float az)
{
    const float sx = std::sin(ax / 2.0f), cx = std::cos(ax / 2.0f);
    const float sy = std::sin(ay / 2.0f), cy = std::cos(ay / 2.0f);
    const float sz = std::sin(az / 2.0f), cz = std::cos(az / 2.0f);
    x = cy * cz * sx - cx * sy * sz;
    y = cx * cz * sy + cy * sx * sz;
    z = cx * cy * sz - cz * sx * sy;
    w = sx * sy * sz + cx * cy * cz;
}

void Quaternion::GetEulerAngles(float& ax, float& ay, float& az) const
{
    ay = std::atan2(2.0f * (x * y + z * w), x * x - y * y - z * z + w * w);
    az = std::atan2(2.0f * (x * w + y * z), z * z - x * x - y * y + w * w);
    ax = std::asin(-2.0f * (x * z - y * w));
}

float Quaternion::GetHeading() const
{
    Vector3 turned;
    Matrix4TransformVector(GetMatrix(), {1.0f, 0.0f, 0.0f}, turned);
    return std::atan2(turned.z, turned.x);
}

void Quaternion::SetFromMatrix(const Matrix4& m)
{
    // For a unit quaternion the sum is 4 w^2, provided m[15] is 1. From 1 upwards |w| is at least
    // 0.5, so dividing by it loses little precision; the identity gives 4, root 2 and w 1.
    const float trace = m[0] + m[5] + m[10] + m[15];
    if (trace >= 1.0f) {
        const float root = std::sqrt(trace);
        const float k = 1.0f / (2.0f * root);
        *this = {(m[9] - m[6]) * k, (m[2] - m[8]) * k, (m[4] - m[1]) * k, root / 2.0f};
    } else if (m[0] >= m[5] && m[0] >= m[10]) {
        // The root is 2|x|, so s is 4|x|. With w^2 below 1/4, the largest of x, y and z has a
        // square above 1/4, which keeps the divisor s above 2.
        const float s = 2.0f * std::sqrt(1.0f + m[0] - m[5] - m[10]);
        *this = {s / 4.0f, (m[1] + m[4]) / s, (m[2] + m[8]) / s, (m[9] - m[6]) / s};
    } else if (m[5] >= m[10]) {
        const float s = 2.0f * std::sqrt(1.0f + m[5] - m[0] - m[10]);
        *this = {(m[1] + m[4]) / s, s / 4.0f, (m[6] + m[9]) / s, (m[2] - m[8]) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m[10] - m[0] - m[5]);
        *this = {(m[2] + m[8]) / s, (m[6] + m[9]) / s, s / 4.0f, (m[4] - m[1]) / s};
    }
}

Matrix4 Quaternion::GetMatrix() const
{
    return Matrix4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w), 0.0f,
        2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w), 0.0f,
        2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f,
        0.0f, 0.0f, 0.0f, 1.0f);
}

Quaternion Quaternion::Slerp(const Quaternion& q, float t) const
{
    const float d = (x * q.x + y * q.y) + (z * q.z + w * q.w); // in pairs: a shorter chain
    const SlerpWeights weights = SlerpWeightsForDot(d, t);
    return Blend(*this, q, weights.w0, weights.w1, false);
}

void Quaternion::PrepareSlerp(const Quaternion& q, std::uint8_t& negate, float& angle, float& inverseSine) const
{
    float d = QuaternionDot(*this, q);
    negate = d < 0.0f ? 1 : 0;
    if (negate)
        d = -d;
    // Close to 1 the sine nears 0 and its inverse would blow up; the bound keeps the angle at
    // about 0.01 or more.
    if (d <= kPreparedSlerpLinearAbove) {
        angle = std::acos(d);
        inverseSine = 1.0f / std::sin(angle);
    } else {
        angle = kLinearAngle;
        inverseSine = 0.0f;
    }
}

Quaternion Quaternion::SlerpPrepared(
    const Quaternion& q, float t, std::uint8_t negate, float angle, float inverseSine) const
{
    float w0 = 1.0f - t;
    float w1 = t;
    if (angle >= 0.0f && t >= 0.0f && t <= 1.0f) {
        // The prepared angle is at most pi / 2: both in the series' quarter turn.
        const float u0 = (1.0f - t) * angle;
        // For perpendicular quaternions the angle is pi / 2 and the inverse sine 1; t = 0.5 then
        // makes both weights 0.7071.
        const float u1 = t * angle;
        w0 = slerp_series::SinOverArgument(u0 * u0) * (u0 * inverseSine);
        w1 = slerp_series::SinOverArgument(u1 * u1) * (u1 * inverseSine);
    } else if (angle >= 0.0f) {
        // Outside the interval an argument can leave the quarter turn, as 2 x angle may at t = -1,
        // and the series no longer holds.
        w0 = std::sin((1.0f - t) * angle) * inverseSine;
        w1 = std::sin(t * angle) * inverseSine;
    }
    return Blend(*this, q, w0, w1, negate != 0);
}
