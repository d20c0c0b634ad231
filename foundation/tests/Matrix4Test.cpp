/*
 * Checks the 4x4 matrix functions by comparing whole matrices or by sending points through them.
 * Points are row vectors: they are multiplied from the left, and the translation sits in elements
 * 12 to 14. The small helpers return matrices and points by value, so that results can be nested
 * in one expression. Several tests also pass the same object as input and output, which the
 * functions must allow, and where a tolerance of 0 is given the result has to be exact.
 */
#include "foundation/Matrix4.h"
#include "foundation/Quaternion.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Matrix4 Translation(const Vector3& t)
{
    Matrix4 m;
    Matrix4Translation(m, t);
    return m;
}

// With row vectors this turn takes (x, y) to (y, -x), so +x goes to -y. The expected values below
// rest on that direction.
Matrix4 QuarterTurnAboutZ()
{
    Quaternion q;
    q.SetRotationAxis({0.0f, 0.0f, 1.0f}, kPi / 2.0f);
    return q.GetMatrix();
}

Vector3 TransformPoint(const Matrix4& m, const Vector3& v)
{
    Vector3 out;
    Matrix4TransformPoint(m, v, out);
    return out;
}

TEST(Matrix4Test, MultiplyAppliesTheLeftMatrixFirst)
{
    Matrix4 product;
    Matrix4Multiply(Translation({1.0f, 0.0f, 0.0f}), QuarterTurnAboutZ(), product);
    // The origin is moved to (1, 0, 0) and then turned to (0, -1, 0). In the other order it would
    // end at (1, 0, 0).
    EXPECT_TRUE(Vec3Near(TransformPoint(product, {0.0f, 0.0f, 0.0f}), {0.0f, -1.0f, 0.0f}));
    EXPECT_TRUE(Vec3Near(TransformPoint(product, {0.0f, 1.0f, 0.0f}), {1.0f, -1.0f, 0.0f}));
}

TEST(Matrix4Test, MultiplyMayWriteIntoEitherInput)
{
    const Matrix4 a = Translation({1.0f, 2.0f, 3.0f});
    const Matrix4 b = QuarterTurnAboutZ();
    Matrix4 expected;
    Matrix4Multiply(a, b, expected);
    Matrix4 left = a;
    // Writing elements straight into the output would overwrite inputs still needed for later
    // ones, so the product must not depend on where it is stored.
    Matrix4Multiply(left, b, left);
    EXPECT_TRUE(Matrix4Near(left, expected, 0.0f));
    Matrix4 right = b;
    Matrix4Multiply(a, right, right);
    EXPECT_TRUE(Matrix4Near(right, expected, 0.0f));
    Matrix4 square = b;
    Matrix4Multiply(square, square, square);
    // Two quarter turns make a half turn, which takes +x to -x.
    EXPECT_TRUE(Vec3Near(TransformPoint(square, {1.0f, 0.0f, 0.0f}), {-1.0f, 0.0f, 0.0f}));
}

TEST(Matrix4Test, PointAndVectorTransforms)
{
    const Matrix4 m(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1);
    EXPECT_TRUE(Vec3Near(TransformPoint(m, {1.0f, 1.0f, 1.0f}), {12.0f, 23.0f, 34.0f}));
    Vector3 v = {1.0f, 1.0f, 1.0f};
    // A vector is scaled but not moved: (1, 1, 1) becomes (2, 3, 4), without the 10, 20, 30 that
    // the point above received.
    Matrix4TransformVector(m, v, v);
    EXPECT_TRUE(Vec3Near(v, {2.0f, 3.0f, 4.0f}));

    std::vector<Vector3> points = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    Matrix4TransformPoints(m, points);
    EXPECT_TRUE(Vec3Near(points[1], {12.0f, 20.0f, 30.0f}));
    // The output is sized beforehand, to match the number of input vectors.
    std::vector<Vector3> vectors(2);
    Matrix4TransformVectors(m, std::vector<Vector3>{{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, vectors);
    EXPECT_TRUE(Vec3Near(vectors[1], {0.0f, 0.0f, 4.0f}));
}

TEST(Matrix4Test, FourComponentTransformsCarryW)
{
    Matrix4 projection;
    Matrix4PerspectiveFov(projection, kPi / 2.0f, 1.0f, 1.0f, 101.0f);
    float v4[4];
    Matrix4TransformPointToVector4(projection, {1.0f, 2.0f, 11.0f}, v4);
    EXPECT_FLOAT_EQ(v4[0], 1.0f);
    EXPECT_FLOAT_EQ(v4[1], 2.0f);
    // This is 10.1, the depth before any division by w; w itself is the view depth of 11.
    EXPECT_FLOAT_EQ(v4[2], 11.0f * 1.01f - 1.01f);
    EXPECT_FLOAT_EQ(v4[3], 11.0f);
    Vector3 out;
    float w = 0.0f;
    Matrix4TransformPoint4(projection, {1.0f, 2.0f, 11.0f}, out, w);
    EXPECT_TRUE(Vec3Near(out, {v4[0], v4[1], v4[2]}));
    EXPECT_EQ(w, v4[3]);
}

TEST(Matrix4Test, PerspectiveFov)
{
    Matrix4 m;
    EXPECT_EQ(Matrix4PerspectiveFov(m, kPi / 2.0f, 1.0f, 1.0f, 101.0f), 0);
    // With near 1 and far 101 the depth scale is 101 / 100 = 1.01 and the offset is minus near
    // times that. The 1 in element 11 copies z into w.
    const Matrix4 expected(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0);
    EXPECT_TRUE(Matrix4Near(m, expected));
    Matrix4PerspectiveFov(m, kPi / 2.0f, 2.0f, 1.0f, 101.0f);
    // The ratio of 2 halves the y scale, from 1 to 0.5.
    EXPECT_NEAR(m[5], 0.5f, 1e-6f);
    EXPECT_EQ(Matrix4PerspectiveFov2(m, kPi / 2.0f, 2.0f * kPi / 3.0f, 2.0f, 1.0f, 101.0f), 0);
    EXPECT_NEAR(m[0], 1.0f, 1e-6f);
    // Each axis has its own angle here. Half of 120 degrees has the tangent sqrt(3), so the y
    // scale is 1 / sqrt(3), halved again by the ratio.
    EXPECT_NEAR(m[5], 0.5f / std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(m[14], -1.01f, 1e-6f);
}

TEST(Matrix4Test, LookAtBuildsTheBasisAsColumns)
{
    Matrix4 m;
    ASSERT_EQ(Matrix4LookAt(m, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}), 0);
    // The up vector of length 2 is normalised, so the basis holds only ones. The last row moves
    // the eye to the origin, which puts the target 5 units ahead.
    EXPECT_TRUE(Matrix4Near(m, Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1)));
    EXPECT_TRUE(Vec3Near(TransformPoint(m, {0.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 5.0f}));

    // Up along the view direction: first the y axis, then the z axis is used.
    ASSERT_EQ(Matrix4LookAt(m, {0.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}), 0);
    Vector3 column;
    Matrix4GetColumn(column, m, 1);
    // The view runs along +y, so neither the given up nor the y axis can serve, and z becomes the
    // up column. Column 0 is then up cross view, (-1, 0, 0).
    EXPECT_TRUE(Vec3Near(column, {0.0f, 0.0f, 1.0f}));
    Matrix4GetColumn(column, m, 0);
    EXPECT_TRUE(Vec3Near(column, {-1.0f, 0.0f, 0.0f}));

    Matrix4 untouched = Translation({7.0f, 7.0f, 7.0f});
    // Eye and target coincide, so there is no view direction. The call reports -1 and must leave
    // the matrix as it was.
    EXPECT_EQ(Matrix4LookAt(untouched, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}), -1);
    EXPECT_EQ(untouched[12], 7.0f);
}

TEST(Matrix4Test, BuildersAndQueries)
{
    Matrix4 m;
    Matrix4Scaling(m, {2.0f, 3.0f, 4.0f});
    EXPECT_TRUE(Matrix4Near(m, Matrix4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1), 0.0f));

    Matrix4Reflection(m, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // The mirror plane is y = 1, so a height of 3 becomes 2 * 1 - 3 = -1 while x and z stay.
    EXPECT_TRUE(Vec3Near(TransformPoint(m, {2.0f, 3.0f, 4.0f}), {2.0f, -1.0f, 4.0f}));

    Matrix4FromRows(m, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12});
    const Matrix4 rows(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1);
    EXPECT_TRUE(Matrix4Near(m, rows, 0.0f));
    const float packed[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The twelve floats are taken row by row, three to a row; the fourth column is filled in as 0,
    // 0, 0, 1.
    Matrix4FromRows(m, packed);
    EXPECT_TRUE(Matrix4Near(m, rows, 0.0f));

    Vector3 v;
    Matrix4GetRow(v, rows, 1);
    EXPECT_TRUE(Vec3Equal(v, {4.0f, 5.0f, 6.0f}));
    Matrix4GetColumn(v, rows, 2);
    EXPECT_TRUE(Vec3Equal(v, {3.0f, 6.0f, 9.0f}));

    Matrix4Transpose(rows, m);
    EXPECT_TRUE(Matrix4Near(m, Matrix4(1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12, 0, 0, 0, 1), 0.0f));
    Matrix4Transpose(m, m);
    EXPECT_TRUE(Matrix4Near(m, rows, 0.0f));

    Matrix4SetZero(m);
    EXPECT_EQ(m[15], 0.0f);
    Matrix4Identity(m);
    EXPECT_TRUE(Matrix4IsIdentity(m));
    const Matrix4 moved = Translation({0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(Matrix4IsIdentity(moved));
    // The 3x3 check leaves out the translation row, so a matrix that only moves points passes it.
    EXPECT_TRUE(Matrix4IsIdentity3x3(moved));
    EXPECT_FALSE(Matrix4IsIdentity3x3(QuarterTurnAboutZ()));
}

TEST(Matrix4Test, MultiplyAffineIgnoresTheRightTranslationAndColumnThree)
{
    const Matrix4 a(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1);
    const Matrix4 b(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1);
    // The nines reveal which elements are written: the fourth column must still hold them
    // afterwards.
    Matrix4 out(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    Matrix4MultiplyAffine(a, b, out);
    // The translation (1, 2, 3) is turned by `b` to (-2, 1, 3). A full product would add the fives
    // of `b` as well and give (3, 6, 8).
    EXPECT_TRUE(Matrix4Near(out, Matrix4(0, 2, 0, 9, -2, 0, 0, 9, 0, 0, 2, 9, -2, 1, 3, 9), 0.0f));
}

} // namespace
