#pragma once
#include "foundation/Vector3.h"

#include <span>

// 16 floats, row-major: element (row r, column c) is m[4r + c]. Points are row
// vectors multiplied from the left (p' = p x M); the translation is in 12..14.
struct Matrix4 {
    float m[16];

    Matrix4() = default;
    Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
        float m10, float m11, float m12, float m13, float m14, float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {
    }

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
};
static_assert(sizeof(Matrix4) == 64);

void Matrix4Identity(Matrix4& m);
void Matrix4SetZero(Matrix4& m);
void Matrix4Translation(Matrix4& m, const Vector3& t);
// Diagonal s.x, s.y, s.z, 1.
void Matrix4Scaling(Matrix4& m, const Vector3& s);
// Reflection in the plane through p with unit normal n.
void Matrix4Reflection(Matrix4& m, const Vector3& n, const Vector3& p);
// Rows 0..2 = r0, r1, r2 with fourth element 0; row 3 = (t, 1).
void Matrix4FromRows(Matrix4& m, const Vector3& r0, const Vector3& r1, const Vector3& r2, const Vector3& t);
// The same from r0, r1, r2 and t packed as 12 floats.
void Matrix4FromRows(Matrix4& m, const float rows[12]);

// out = a x b; out may be a or b.
void Matrix4Multiply(const Matrix4& a, const Matrix4& b, Matrix4& out);
// Upper 3x3 of out = a's 3x3 x b's 3x3; out's translation = a's translation x
// b's 3x3 (b's translation is not added). Column 3 of out is not written.
void Matrix4MultiplyAffine(const Matrix4& a, const Matrix4& b, Matrix4& out);
void Matrix4Transpose(const Matrix4& m, Matrix4& out);

// (v, 1) x m.
void Matrix4TransformPoint(const Matrix4& m, const Vector3& v, Vector3& out);
// (v, 0) x m: the point transform without the translation.
void Matrix4TransformVector(const Matrix4& m, const Vector3& v, Vector3& out);
void Matrix4TransformPoint4(const Matrix4& m, const Vector3& v, Vector3& out, float& outW);
void Matrix4TransformPointToVector4(const Matrix4& m, const Vector3& v, float out[4]);
void Matrix4TransformPoints(const Matrix4& m, std::span<Vector3> points);
// The source-to-destination forms transform min(source size, destination size) vectors.
void Matrix4TransformPoints(const Matrix4& m, std::span<const Vector3> source, std::span<Vector3> destination);
void Matrix4TransformVectors(const Matrix4& m, std::span<Vector3> vectors);
void Matrix4TransformVectors(const Matrix4& m, std::span<const Vector3> source, std::span<Vector3> destination);

// Row i: (m[4i], m[4i+1], m[4i+2]); column i: (m[i], m[4+i], m[8+i]).
void Matrix4GetRow(Vector3& out, const Matrix4& m, int i);
void Matrix4GetColumn(Vector3& out, const Matrix4& m, int i);

// Exact comparisons against 1.0 and 0.
bool Matrix4IsIdentity(const Matrix4& m);
bool Matrix4IsIdentity3x3(const Matrix4& m);

// Left-handed perspective projection; returns 0.
int Matrix4PerspectiveFov(Matrix4& m, float fov, float aspect, float zNear, float zFar);
// Like Matrix4PerspectiveFov with m0 from fovX and m5 = cot(fovY / 2) / aspect.
int Matrix4PerspectiveFov2(Matrix4& m, float fovX, float fovY, float aspect, float zNear, float zFar);
// View matrix with the camera basis as columns 0..2; 0, or -1 (m untouched)
// when no basis can be built.
int Matrix4LookAt(Matrix4& m, const Vector3& eye, const Vector3& target, const Vector3& up);
