#include "foundation/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSlerpLinearAbove = 0.99999f;
constexpr float kPreparedSlerpLinearAbove = 0.99995f;
constexpr float kLinearAngle = -1.0f;

// acos x = sqrt(1 - x) P(x) on [0, 1], P of degree 7 (absolute error below
// 2e-8), summed in pairs so that the multiplications run side by side.
float AcosFactor(float x)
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
float SinOverArgument(float u2)
{
    const float u4 = u2 * u2;
    const float u8 = u4 * u4;
    const float s01 = 1.0f - u2 * (1.0f / 6.0f);
    const float s23 = 1.0f / 120.0f - u2 * (1.0f / 5040.0f);
    const float s45 = 1.0f / 362880.0f - u2 * (1.0f / 39916800.0f);
    return (s01 + u4 * s23) + u8 * s45;
}

// cos u for u in [0, pi / 2], given u^2, by its series to u^12 (truncation
// below 7e-9).
float CosOfQuarterTurn(float u2)
{
    const float u4 = u2 * u2;
    const float u8 = u4 * u4;
    const float c01 = 1.0f - u2 * 0.5f;
    const float c23 = 1.0f / 24.0f - u2 * (1.0f / 720.0f);
    const float c45 = 1.0f / 40320.0f - u2 * (1.0f / 3628800.0f);
    const float c6 = 1.0f / 479001600.0f;
    return (c01 + u4 * c23) + u8 * (c45 + u4 * c6);
}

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
    angle = 2.0f * std::acos(std::clamp(w, -1.0f, 1.0f));
    const float s = std::sin(angle / 2.0f);
    // No rotation has no axis of its own; x serves.
    axis = s == 0.0f ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{x, y, z} / s;
}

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
    const float trace = m[0] + m[5] + m[10] + m[15];
    if (trace >= 1.0f) {
        const float root = std::sqrt(trace);
        const float k = 1.0f / (2.0f * root);
        *this = {(m[9] - m[6]) * k, (m[2] - m[8]) * k, (m[4] - m[1]) * k, root / 2.0f};
    } else if (m[0] >= m[5] && m[0] >= m[10]) {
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
    const bool negate = d < 0.0f;
    const float cosine = negate ? -d : d;
    float w0 = 1.0f - t;
    float w1 = t;
    if (cosine <= kSlerpLinearAbove) {
        // sin((1 - t) a) / sin a as cos(t a) - cos a sin(t a) / sin a: one
        // sine and cosine pair in place of three sines.
        const float inverseSine = 1.0f / std::sqrt((1.0f - cosine) * (1.0f + cosine));
        const float root = std::sqrt(1.0f - cosine);
        const float factor = AcosFactor(cosine);
        const float ta = t * root * factor;
        if (t >= 0.0f && t <= 1.0f) {
            // The angle is at most pi / 2, so t a lies in the series' quarter
            // turn; (t a)^2 without the square root and t a / sin a beside the
            // series keep the chain short.
            const float ta2 = (t * t * (1.0f - cosine)) * (factor * factor);
            const float sineRatio = SinOverArgument(ta2);
            const float scale = ta * inverseSine;
            w0 = CosOfQuarterTurn(ta2) - sineRatio * (scale * cosine);
            w1 = sineRatio * scale;
        } else {
            const float sine = std::sin(ta) * inverseSine;
            w0 = std::cos(ta) - sine * cosine;
            w1 = sine;
        }
    }
    return Blend(*this, q, w0, w1, negate);
}

void Quaternion::PrepareSlerp(const Quaternion& q, std::uint8_t& negate, float& angle, float& inverseSine) const
{
    float d = QuaternionDot(*this, q);
    negate = d < 0.0f ? 1 : 0;
    if (negate)
        d = -d;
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
        const float u1 = t * angle;
        w0 = SinOverArgument(u0 * u0) * (u0 * inverseSine);
        w1 = SinOverArgument(u1 * u1) * (u1 * inverseSine);
    } else if (angle >= 0.0f) {
        w0 = std::sin((1.0f - t) * angle) * inverseSine;
        w1 = std::sin(t * angle) * inverseSine;
    }
    return Blend(*this, q, w0, w1, negate != 0);
}
