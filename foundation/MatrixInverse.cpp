/*
 * Inverts matrices through the determinant and adjugate of their upper 3x3. Both inverse functions
 * reject a near-zero determinant before calling the shared helper, and the affine one also checks
 * column 3 and derives a translation. Output is assigned only after the checks pass.
 */
#include "foundation/MatrixInverse.h"

#include <cmath>

namespace {

// The determinant shrinks with the cube of a uniform scale: 1e-6 gives 1e-18 and passes, 1e-7
// gives 1e-21 and is refused.
constexpr float kMinDeterminant = 1e-20f;
constexpr float kAffineTolerance = 0.001f;

// Adjugate over determinant, into the upper 3x3 of out; the rest is 0.
Matrix4 Inverse3x3(const Matrix4& m, float determinant)
{
    // Callers must have ruled out a determinant near zero.
    const float k = 1.0f / determinant;
    Matrix4 out;
    Matrix4SetZero(out);
    out[0] = (m[5] * m[10] - m[6] * m[9]) * k;
    out[1] = (m[2] * m[9] - m[1] * m[10]) * k;
    out[2] = (m[1] * m[6] - m[2] * m[5]) * k;
    out[4] = (m[6] * m[8] - m[4] * m[10]) * k;
    out[5] = (m[0] * m[10] - m[2] * m[8]) * k;
    out[6] = (m[2] * m[4] - m[0] * m[6]) * k;
    out[8] = (m[4] * m[9] - m[5] * m[8]) * k;
    out[9] = (m[1] * m[8] - m[0] * m[9]) * k;
    out[10] = (m[0] * m[5] - m[1] * m[4]) * k;
    return out;
}

} // namespace

float Matrix4Determinant3x3(const Matrix4& m)
{
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8])
        + m[2] * (m[4] * m[9] - m[5] * m[8]);
}

int Matrix4Inverse3x3(const Matrix4& m, Matrix4& out)
{
    const float determinant = Matrix4Determinant3x3(m);
    if (std::fabs(determinant) < kMinDeterminant)
        return -1;
    out = Inverse3x3(m, determinant);
    return 0;
}

int Matrix4InverseAffine(const Matrix4& m, Matrix4& out)
{
    if (std::fabs(m[15] - 1.0f) > kAffineTolerance)
        return -1;
    if (std::fabs(m[3]) > kAffineTolerance || std::fabs(m[7]) > kAffineTolerance
        || std::fabs(m[11]) > kAffineTolerance)
        return -2;
    const float determinant = Matrix4Determinant3x3(m);
    if (std::fabs(determinant) < kMinDeterminant)
        return -3;
    Matrix4 inverse = Inverse3x3(m, determinant);
    Vector3 translation;
    // Since p' = p x A + t, the inverse translation is -t times the inverted 3x3, which must
    // therefore exist first. Scale 2 with translation 4 inverts to scale 0.5 with translation -2.
    Matrix4TransformVector(inverse, {m[12], m[13], m[14]}, translation);
    inverse[12] = -translation.x;
    inverse[13] = -translation.y;
    inverse[14] = -translation.z;
    inverse[15] = 1.0f;
    out = inverse;
    return 0;
}
