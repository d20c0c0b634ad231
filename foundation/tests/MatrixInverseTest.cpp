/*
 * Checks the affine and the 3x3 matrix inverse on hand-made matrices and on 200 seeded random
 * ones. Refusals are told apart by their return codes, and an output prefilled with kMarker shows
 * whether a refused call wrote to it. A last argument of 0.0f to Matrix4Near asks for an exact
 * match, while 1e-4f leaves room for rounding.
 */
#include "foundation/MatrixInverse.h"
#include "foundation/Quaternion.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

#include <random>

namespace {

Matrix4 Identity()
{
    Matrix4 m;
    Matrix4Identity(m);
    return m;
}

const Matrix4 kMarker(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);

TEST(MatrixInverseTest, InverseOfATranslationMovesBack)
{
    Matrix4 m;
    Matrix4Translation(m, {1.0f, 2.0f, 3.0f});
    Matrix4 inverse;
    ASSERT_EQ(Matrix4InverseAffine(m, inverse), 0);
    Matrix4 expected;
    Matrix4Translation(expected, {-1.0f, -2.0f, -3.0f});
    EXPECT_TRUE(Matrix4Near(inverse, expected, 0.0f));
}

TEST(MatrixInverseTest, RefusedMatricesLeaveTheOutputUntouched)
{
    struct Case {
        int element;
        float value;
        int result;
    };
    // Element 15 must be within 0.001 of 1, so 1.002 is refused with -1. Elements 3, 7 and 11 must
    // be as close to 0, or the result is -2.
    const Case cases[] = {
        {15, 2.0f, -1},
        {15, 1.002f, -1},
        {3, 0.01f, -2},
        {7, -0.01f, -2},
        {11, 0.01f, -2},
        {0, 0.0f, -3}, // singular: the x axis collapses
    };
    for (const Case& c : cases) {
        Matrix4 m = Identity();
        m[c.element] = c.value;
        Matrix4 out = kMarker;
        EXPECT_EQ(Matrix4InverseAffine(m, out), c.result) << "element " << c.element;
        EXPECT_TRUE(Matrix4Near(out, kMarker, 0.0f)) << "element " << c.element;
    }
    Matrix4 nearlyAffine = Identity();
    nearlyAffine[15] = 1.0005f;
    nearlyAffine[3] = 0.0005f;
    Matrix4 out;
    EXPECT_EQ(Matrix4InverseAffine(nearlyAffine, out), 0) << "within the 0.001 tolerance";
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[15], 1.0f);
}

TEST(MatrixInverseTest, InverseTimesMatrixIsTheIdentity)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> any(-3.0f, 3.0f);
    std::uniform_real_distribution<float> scale(0.2f, 4.0f);
    for (int n = 0; n < 200; ++n) {
        Quaternion q(any(random), any(random), any(random), any(random));
        q.Normalize();
        Matrix4 scaling;
        // The negative z scale mirrors, so the determinant is negative. Its size is at least 0.2 x
        // 0.2 x 0.2 = 0.008, which must not be taken for singular.
        Matrix4Scaling(scaling, {scale(random), scale(random), -scale(random)});
        Matrix4 m;
        Matrix4Multiply(scaling, q.GetMatrix(), m);
        m[12] = any(random);
        m[13] = any(random);
        m[14] = any(random);

        Matrix4 inverse;
        ASSERT_EQ(Matrix4InverseAffine(m, inverse), 0);
        Matrix4 product;
        Matrix4Multiply(inverse, m, product);
        EXPECT_TRUE(Matrix4Near(product, Identity(), 1e-4f)) << "for " << m;
        Matrix4Multiply(m, inverse, product);
        EXPECT_TRUE(Matrix4Near(product, Identity(), 1e-4f)) << "for " << m;

        // Input and output may be the same matrix, and the result must match the separate one
        // exactly.
        Matrix4 inPlace = m;
        ASSERT_EQ(Matrix4InverseAffine(inPlace, inPlace), 0);
        EXPECT_TRUE(Matrix4Near(inPlace, inverse, 0.0f));
    }
}

TEST(MatrixInverseTest, Inverse3x3ClearsEverythingOutsideTheUpper3x3)
{
    // The upper 3x3 is the diagonal 2, 4, 8 with determinant 64, and the fives around it must not
    // count. Powers of two invert exactly, hence the zero tolerance below.
    const Matrix4 m(2, 0, 0, 5, 0, 4, 0, 5, 0, 0, 8, 5, 5, 5, 5, 5);
    EXPECT_FLOAT_EQ(Matrix4Determinant3x3(m), 64.0f);
    EXPECT_FLOAT_EQ(Matrix4Determinant3x3(Matrix4(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 10, 0, 0, 0, 0, 1)), -3.0f);
    Matrix4 out = kMarker;
    ASSERT_EQ(Matrix4Inverse3x3(m, out), 0);
    EXPECT_TRUE(Matrix4Near(out, Matrix4(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 0), 0.0f));

    // The second row is twice the first, so the determinant is 0. This function reports that as
    // -1, where the affine one uses -3.
    const Matrix4 flat(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    out = kMarker;
    EXPECT_EQ(Matrix4Inverse3x3(flat, out), -1);
    EXPECT_TRUE(Matrix4Near(out, kMarker, 0.0f));
}

} // namespace
