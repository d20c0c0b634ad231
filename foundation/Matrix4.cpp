/*
 * Builds, combines and applies 4x4 matrices for row vectors, from simple translations up to
 * perspective and view matrices. Builders overwrite the caller's matrix, and most start from
 * Matrix4SetZero or Matrix4Identity and set only what differs. Products and transforms work in a
 * local result and store it last, so output may alias input. The span functions run the
 * single-vector transforms through one loop. No state is kept between calls.
 */
#include "foundation/Matrix4.h"

#include <algorithm>
#include <cmath>

void Matrix4SetZero(Matrix4& m)
{
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
}

void Matrix4Identity(Matrix4& m)
{
    Matrix4SetZero(m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4Translation(Matrix4& m, const Vector3& t)
{
    Matrix4Identity(m);
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

void Matrix4Scaling(Matrix4& m, const Vector3& s)
{
    Matrix4SetZero(m);
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
    m[15] = 1.0f;
}

void Matrix4Reflection(Matrix4& m, const Vector3& n, const Vector3& p)
{
    const float normal[3] = {n.x, n.y, n.z};
    Matrix4SetZero(m);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = (r == c ? 1.0f : 0.0f) - 2.0f * normal[r] * normal[c];
    }
    // The 3x3 part mirrors through the origin; this translation moves the mirror to the plane
    // through p. With n = (0, 1, 0) and p.y = 3, m[5] is -1 and m[13] is 6, so y = 5 goes to 1.
    const float twiceDistance = 2.0f * Vec3Dot(n, p);
    m[12] = twiceDistance * n.x;
    m[13] = twiceDistance * n.y;
    m[14] = twiceDistance * n.z;
    m[15] = 1.0f;
}

void Matrix4FromRows(Matrix4& m, const Vector3& r0, const Vector3& r1, const Vector3& r2, const Vector3& t)
{
    m = Matrix4(r0.x, r0.y, r0.z, 0.0f, r1.x, r1.y, r1.z, 0.0f, r2.x, r2.y, r2.z, 0.0f, t.x, t.y, t.z, 1.0f);
}

void Matrix4FromRows(Matrix4& m, const float rows[12])
{
    Matrix4FromRows(m, {rows[0], rows[1], rows[2]}, {rows[3], rows[4], rows[5]}, {rows[6], rows[7], rows[8]},
        {rows[9], rows[10], rows[11]});
}

void Matrix4Multiply(const Matrix4& a, const Matrix4& b, Matrix4& out)
{
    // With row vectors the product applies a first, then b.
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c) {
            r[4 * row + c] = a[4 * row] * b[c] + a[4 * row + 1] * b[4 + c] + a[4 * row + 2] * b[8 + c]
                + a[4 * row + 3] * b[12 + c];
        }
    }
    out = r;
}

void Matrix4MultiplyAffine(const Matrix4& a, const Matrix4& b, Matrix4& out)
{
    float r[16];
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 3; ++c)
            r[4 * row + c] = a[4 * row] * b[c] + a[4 * row + 1] * b[4 + c] + a[4 * row + 2] * b[8 + c];
    }
    // Column 3 of r was never filled, so only three columns are copied. A fresh out needs its
    // elements 3, 7, 11 and 15 set by the caller.
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 3; ++c)
            out[4 * row + c] = r[4 * row + c];
    }
}

void Matrix4Transpose(const Matrix4& m, Matrix4& out)
{
    Matrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c)
            r[4 * c + row] = m[4 * row + c];
    }
    out = r;
}

void Matrix4TransformPoint(const Matrix4& m, const Vector3& v, Vector3& out)
{
    // Column 3 is ignored and nothing is divided by w, so projections need Matrix4TransformPoint4
    // instead.
    const Vector3 r = {v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
        v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]};
    out = r;
}

void Matrix4TransformVector(const Matrix4& m, const Vector3& v, Vector3& out)
{
    const Vector3 r = {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
        v.x * m[2] + v.y * m[6] + v.z * m[10]};
    out = r;
}

void Matrix4TransformPointToVector4(const Matrix4& m, const Vector3& v, float out[4])
{
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = v.x * m[c] + v.y * m[4 + c] + v.z * m[8 + c] + m[12 + c];
    std::copy(r, r + 4, out);
}

void Matrix4TransformPoint4(const Matrix4& m, const Vector3& v, Vector3& out, float& outW)
{
    float r[4];
    Matrix4TransformPointToVector4(m, v, r);
    out = {r[0], r[1], r[2]};
    outW = r[3];
}

namespace {

using VectorTransform = void (*)(const Matrix4&, const Vector3&, Vector3&);

// Transforms min(source size, destination size) vectors; the spans may be the same.
void TransformEach(VectorTransform transform, const Matrix4& m, std::span<const Vector3> source,
    std::span<Vector3> destination)
{
    // Each vector is stored before the next is read. Identical spans work, but a destination
    // starting partway into the source would feed transformed vectors back in.
    const std::size_t count = std::min(source.size(), destination.size());
    for (std::size_t i = 0; i < count; ++i)
        transform(m, source[i], destination[i]);
}

} // namespace

void Matrix4TransformPoints(const Matrix4& m, std::span<Vector3> points)
{
    TransformEach(Matrix4TransformPoint, m, points, points);
}

void Matrix4TransformPoints(const Matrix4& m, std::span<const Vector3> source, std::span<Vector3> destination)
{
    TransformEach(Matrix4TransformPoint, m, source, destination);
}

void Matrix4TransformVectors(const Matrix4& m, std::span<Vector3> vectors)
{
    TransformEach(Matrix4TransformVector, m, vectors, vectors);
}

void Matrix4TransformVectors(const Matrix4& m, std::span<const Vector3> source, std::span<Vector3> destination)
{
    TransformEach(Matrix4TransformVector, m, source, destination);
}

void Matrix4GetRow(Vector3& out, const Matrix4& m, int i)
{
    // The fourth element is dropped; row 3 is the translation. i must be 0 to 3 and is not
    // checked.
    out = {m[4 * i], m[4 * i + 1], m[4 * i + 2]};
}

void Matrix4GetColumn(Vector3& out, const Matrix4& m, int i)
{
    out = {m[i], m[4 + i], m[8 + i]};
}

namespace {

// Size 3 leaves the translation and column 3 out of the test. A NaN element counts as a
// difference.
bool IsIdentityUpTo(const Matrix4& m, int size)
{
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            if (m[4 * r + c] != (r == c ? 1.0f : 0.0f))
                return false;
        }
    }
    return true;
}

void SetPerspective(Matrix4& m, float xScale, float yScale, float zNear, float zFar)
{
    Matrix4SetZero(m);
    m[0] = xScale;
    m[5] = yScale;
    // After division by w, which m[11] sets to the view depth, zNear maps to 0 and zFar to 1.
    // Planes 1 and 101 give m[10] = 1.01 and m[14] = -1.01, so z = 101 becomes 101 / 101 = 1. The
    // planes must differ.
    m[10] = zFar / (zFar - zNear);
    m[11] = 1.0f;
    m[14] = -zNear * zFar / (zFar - zNear);
}

float Cotangent(float angle)
{
    return 1.0f / std::tan(angle);
}

} // namespace

bool Matrix4IsIdentity(const Matrix4& m)
{
    return IsIdentityUpTo(m, 4);
}

bool Matrix4IsIdentity3x3(const Matrix4& m)
{
    return IsIdentityUpTo(m, 3);
}

int Matrix4PerspectiveFov(Matrix4& m, float fov, float aspect, float zNear, float zFar)
{
    // fov is the full horizontal angle in radians. Proportions are kept when aspect is height over
    // width: 90 degrees and 0.75 give scales of 1 and about 1.333.
    const float scale = Cotangent(fov / 2.0f);
    SetPerspective(m, scale, scale / aspect, zNear, zFar);
    return 0;
}

int Matrix4PerspectiveFov2(Matrix4& m, float fovX, float fovY, float aspect, float zNear, float zFar)
{
    SetPerspective(m, Cotangent(fovX / 2.0f), Cotangent(fovY / 2.0f) / aspect, zNear, zFar);
    return 0;
}

namespace {

constexpr float kMinBasisLength = 0.000001f;

// axis - (f . axis) f, normalised; false when too short.
bool OrthogonalUnit(const Vector3& axis, const Vector3& f, Vector3& out)
{
    // Removes the part of axis along f, which must have unit length. A zero axis, or one parallel
    // to f, leaves almost nothing and is refused before out is written.
    const Vector3 u = axis - Vec3Dot(f, axis) * f;
    const float length = Vec3Length(u);
    if (length < kMinBasisLength)
        return false;
    out = u / length;
    return true;
}

} // namespace

int Matrix4LookAt(Matrix4& m, const Vector3& eye, const Vector3& target, const Vector3& up)
{
    const Vector3 toTarget = target - eye;
    const float distance = Vec3Length(toTarget);
    if (distance < kMinBasisLength)
        return -1;
    const Vector3 f = toTarget / distance;
    Vector3 u;
    // An up vector parallel to the view direction gives no basis, so the y axis is tried, then the
    // z axis. Looking straight up with up = (0, 1, 0) fails twice and ends with u = (0, 0, 1).
    if (!OrthogonalUnit(up, f, u) && !OrthogonalUnit({0.0f, 1.0f, 0.0f}, f, u)
        && !OrthogonalUnit({0.0f, 0.0f, 1.0f}, f, u))
        return -1;
    // u and f are perpendicular unit vectors, so r needs no normalising. Swapping the operands
    // would mirror the view.
    const Vector3 r = Vec3Cross(u, f);
    // Basis vectors in columns make the inverse of the camera's rotation, and the negated dot
    // products bring the eye to the origin. An eye at (0, 0, -5) looking at the origin gets m[14]
    // = 5, the target's depth.
    m = Matrix4(r.x, u.x, f.x, 0.0f, r.y, u.y, f.y, 0.0f, r.z, u.z, f.z, 0.0f, -Vec3Dot(r, eye), -Vec3Dot(u, eye),
        -Vec3Dot(f, eye), 1.0f);
    return 0;
}
