/*
 * Checks rotation quaternions, held as x, y, z, w, against hand-worked values, seeded random
 * samples and a slerp computed in double. Slerp comes in two forms: a direct one, and
 * PrepareSlerp, whose negate, angle and inverse sine are handed to SlerpPrepared and can serve
 * several weights. The two forms change from the arc to linear weights at different angles, so
 * each is compared with its own threshold. As q and -q are the same rotation, the matrix round
 * trip settles the sign before comparing.
 */
#include "foundation/Quaternion.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr float kHalfTurn = std::numbers::pi_v<float>;
constexpr float kHalfSqrt2 = 0.70710678f;

Quaternion AboutAxis(const Vector3& axis, float angle)
{
    Quaternion q;
    q.SetRotationAxis(axis, angle);
    return q;
}

// Four normally distributed values, normalised, spread evenly over all rotations. C++ fixes
// neither the order of the four calls nor the algorithm of the distribution, so samples may differ
// between toolchains and a test must not count on a certain one.
Quaternion RandomUnitQuaternion(std::mt19937& random)
{
    std::normal_distribution<float> normal;
    Quaternion q(normal(random), normal(random), normal(random), normal(random));
    q.Normalize();
    return q;
}

TEST(QuaternionTest, QuarterTurnAboutZMapsXToMinusY)
{
    const Quaternion q = AboutAxis({0.0f, 0.0f, 1.0f}, kHalfTurn / 2.0f);
    EXPECT_TRUE(QuaternionNear(q, {0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2}));
    const Matrix4 m = q.GetMatrix();
    EXPECT_NEAR(m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[1], -1.0f, 1e-6f);
    EXPECT_NEAR(m[4], 1.0f, 1e-6f);
    EXPECT_NEAR(m[5], 0.0f, 1e-6f);
    EXPECT_EQ(m[15], 1.0f);
    Vector3 out;
    // Points are row vectors, so the x axis maps to the first row of the matrix, (0, -1, 0).
    Matrix4TransformPoint(m, {1.0f, 0.0f, 0.0f}, out);
    EXPECT_TRUE(Vec3Near(out, {0.0f, -1.0f, 0.0f}));
}

TEST(QuaternionTest, MultiplyIsTheHamiltonProductWithThisOnTheLeft)
{
    const Quaternion i(1.0f, 0.0f, 0.0f, 0.0f);
    const Quaternion j(0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(QuaternionNear(i.Multiply(j), {0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(QuaternionNear(j.Multiply(i), {0.0f, 0.0f, -1.0f, 0.0f}));
    // Two quarter turns make a half turn, whose half angle is 90 degrees: z is 1 and w is 0.
    const Quaternion quarter = AboutAxis({0.0f, 0.0f, 1.0f}, kHalfTurn / 2.0f);
    EXPECT_TRUE(QuaternionNear(quarter.Multiply(quarter), {0.0f, 0.0f, 1.0f, 0.0f}));
}

TEST(QuaternionTest, SlerpTakesTheShorterArc)
{
    const Quaternion identity(0.0f, 0.0f, 0.0f, 1.0f);
    const Quaternion quarter = AboutAxis({0.0f, 0.0f, 1.0f}, kHalfTurn / 2.0f);
    const Quaternion eighth = AboutAxis({0.0f, 0.0f, 1.0f}, kHalfTurn / 4.0f);
    EXPECT_TRUE(QuaternionNear(identity.Slerp(quarter, 0.5f), eighth));
    EXPECT_TRUE(QuaternionNear(identity.Slerp(quarter * -1.0f, 0.5f), eighth)) << "towards the negated target";
    EXPECT_TRUE(QuaternionNear(identity.Slerp(quarter, 0.0f), identity));
    EXPECT_TRUE(QuaternionNear(identity.Slerp(quarter, 1.0f), quarter));
    // Opposite hemispheres and nearly equal: the linear weights towards -q.
    EXPECT_TRUE(QuaternionNear(identity.Slerp({0.0f, 0.0f, 0.0f, -1.0f}, 0.5f), identity));
}

// The slerp of unit p and q in double: sin((1 - t) a) / sin a and sin(t a) / sin a
// towards the nearer of q and -q, linear weights above cos a = linearAbove.
Quaternion ReferenceSlerp(const Quaternion& p, const Quaternion& q, float t, double linearAbove)
{
    double d = double{p.x} * q.x + double{p.y} * q.y + double{p.z} * q.z + double{p.w} * q.w;
    const double sign = d < 0.0 ? -1.0 : 1.0;
    d = std::fabs(d);
    double w0 = 1.0 - t, w1 = t;
    // Skipped above the threshold, where sin a comes close to 0 and the quotients lose precision.
    // A dot product rounded to just over 1 also stays out, for which acos would give NaN.
    if (d <= linearAbove) {
        const double a = std::acos(d);
        w0 = std::sin((1.0 - t) * a) / std::sin(a);
        w1 = std::sin(t * a) / std::sin(a);
    }
    // Only the weight of q gets the sign, so the result stays on the side of p.
    w1 *= sign;
    return {static_cast<float>(w0 * p.x + w1 * q.x), static_cast<float>(w0 * p.y + w1 * q.y),
            static_cast<float>(w0 * p.z + w1 * q.z), static_cast<float>(w0 * p.w + w1 * q.w)};
}

TEST(QuaternionTest, SlerpFollowsTheArcOverEveryAngleAndWeight)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit;
    for (int n = 0; n < 3000; ++n) {
        const Quaternion p = RandomUnitQuaternion(random);
        Quaternion q = RandomUnitQuaternion(random);
        if (n % 3 == 0) { // close to p: angles down to the linear threshold
            // The exponent runs from -1 to -3.5, so q is moved off p by 0.1 down to about 0.0003.
            // The cosines 0.99999 and 0.99995 belong to angles of about 0.0045 and 0.01, so
            // samples can fall on both sides of each threshold.
            const float e = std::pow(10.0f, -1.0f - 2.5f * unit(random));
            q = p + q * e;
            q.Normalize();
        }
        // Multiples of 100 give -0.5 and the other multiples of 50 give 1.5, so weights outside 0
        // to 1 must extrapolate in the same way as the reference.
        const float t = n % 50 == 0 ? (n % 100 == 0 ? -0.5f : 1.5f) : unit(random);
        EXPECT_TRUE(QuaternionNear(p.Slerp(q, t), ReferenceSlerp(p, q, t, 0.99999), 4e-6f)) << n;
        std::uint8_t negate = 0;
        float angle = 0.0f;
        float inverseSine = 0.0f;
        p.PrepareSlerp(q, negate, angle, inverseSine);
        EXPECT_TRUE(QuaternionNear(p.SlerpPrepared(q, t, negate, angle, inverseSine),
                                   ReferenceSlerp(p, q, t, 0.99995), 4e-6f))
            << n;
    }
}

TEST(QuaternionTest, PrepareSlerpOfEqualQuaternionsMeansLinear)
{
    const Quaternion p = AboutAxis({0.0f, 1.0f, 0.0f}, 0.3f);
    // Starts at 9 so that the 0 below shows it was written.
    std::uint8_t negate = 9;
    float angle = 0.0f;
    float inverseSine = 0.0f;
    p.PrepareSlerp(p, negate, angle, inverseSine);
    EXPECT_EQ(negate, 0);
    // A negative angle marks linear weights, since acos gives none.
    EXPECT_EQ(angle, -1.0f);
    // Not of unit length and not the prepared target: the expected value is the plain weighted
    // sum, with no normalising afterwards.
    const Quaternion q(0.0f, 0.0f, 1.0f, 1.0f);
    const Quaternion r = p.SlerpPrepared(q, 0.25f, negate, angle, inverseSine);
    EXPECT_TRUE(QuaternionNear(r, p * 0.75f + q * 0.25f));
}

TEST(QuaternionTest, PreparedSlerpMatchesDirectSlerp)
{
    std::mt19937 random(7);
    for (int n = 0; n < 200; ++n) {
        const Quaternion p = RandomUnitQuaternion(random);
        const Quaternion q = RandomUnitQuaternion(random);
        std::uint8_t negate = 0;
        float angle = 0.0f;
        float inverseSine = 0.0f;
        p.PrepareSlerp(q, negate, angle, inverseSine);
        // A negative dot product means that -q is nearer to p than q, so the target has to be
        // negated to take the shorter arc.
        EXPECT_EQ(negate != 0, QuaternionDot(p, q) < 0.0f);
        for (float t : {0.0f, 0.3f, 1.0f})
            EXPECT_TRUE(QuaternionNear(p.SlerpPrepared(q, t, negate, angle, inverseSine), p.Slerp(q, t), 1e-4f));
    }
}

TEST(QuaternionTest, SlerpThresholdsDifferBetweenTheTwoForms)
{
    // cos(angle) = 0.99997 lies between the two thresholds.
    const Quaternion p(0.0f, 0.0f, 0.0f, 1.0f);
    // About 0.0077 radians. The prepared form is already linear here because the cosine is above
    // 0.99995, while the direct form changes over at 0.99999.
    const float angle = std::acos(0.99997f);
    const Quaternion q(0.0f, std::sin(angle), 0.0f, 0.99997f);
    std::uint8_t negate = 0;
    float prepared = 0.0f;
    float inverseSine = 0.0f;
    p.PrepareSlerp(q, negate, prepared, inverseSine);
    EXPECT_EQ(prepared, -1.0f);
    // A turn of 0.1 is an angle of 0.05 between the quaternions, since they hold half angles.
    p.PrepareSlerp(AboutAxis({0.0f, 1.0f, 0.0f}, 0.1f), negate, prepared, inverseSine);
    EXPECT_NEAR(prepared, 0.05f, 1e-5f);
    EXPECT_NEAR(inverseSine, 1.0f / std::sin(0.05f), 1e-2f);
}

TEST(QuaternionTest, MatrixRoundTripOnAllBranches)
{
    std::mt19937 random(11);
    // The first three are half turns with w = 0, where a conversion that divides by w would fail,
    // so x, y or z has to lead; the identity is the case where w does.
    std::vector<Quaternion> cases = {
        {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    for (int n = 0; n < 300; ++n)
        cases.push_back(RandomUnitQuaternion(random));
    for (const Quaternion& q : cases) {
        Quaternion back;
        back.SetFromMatrix(q.GetMatrix());
        // Both q and -q give the same matrix, so either may come back.
        const Quaternion same = QuaternionDot(back, q) < 0.0f ? back * -1.0f : back;
        EXPECT_TRUE(QuaternionNear(same, q, 1e-4f)) << "from " << q;
    }
}

TEST(QuaternionTest, NormalizeConjugateAndComponents)
{
    Quaternion q(0.0f, 0.0f, 3.0f, 4.0f);
    q.Normalize();
    EXPECT_TRUE(QuaternionNear(q, {0.0f, 0.0f, 0.6f, 0.8f}));
    // A length of 0.000005 is treated as zero and gives the identity instead of a scaled-up
    // direction.
    Quaternion tiny(0.0f, 0.000005f, 0.0f, 0.0f);
    tiny.Normalize();
    EXPECT_TRUE(QuaternionNear(tiny, {0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(QuaternionNear(Quaternion(1.0f, 2.0f, 3.0f, 4.0f).Conjugate(), {-1.0f, -2.0f, -3.0f, 4.0f}));
    const Quaternion c(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[2], 3.0f);
    EXPECT_EQ(c[3], 4.0f);
    EXPECT_EQ(c[7], 4.0f) << "any other index is w";
}

TEST(QuaternionTest, AxisAngle)
{
    Vector3 axis;
    float angle = 0.0f;
    AboutAxis({0.0f, 1.0f, 0.0f}, kHalfTurn / 2.0f).GetAxisAngle(axis, angle);
    EXPECT_NEAR(angle, kHalfTurn / 2.0f, 1e-5f);
    EXPECT_TRUE(Vec3Near(axis, {0.0f, 1.0f, 0.0f}));
    Quaternion(0.0f, 0.0f, 0.0f, 1.0f).GetAxisAngle(axis, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(Vec3Equal(axis, {1.0f, 0.0f, 0.0f})) << "no rotation gives a finite axis";
}

TEST(QuaternionTest, EulerAnglesAndHeading)
{
    Quaternion q;
    q.SetEulerAngles(0.0f, 0.0f, kHalfTurn / 2.0f);
    EXPECT_TRUE(QuaternionNear(q, {0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2}));
    q.SetEulerAngles(0.4f, 0.0f, 0.0f);
    EXPECT_TRUE(QuaternionNear(q, {std::sin(0.2f), 0.0f, 0.0f, std::cos(0.2f)}));

    // The conversion back reads the x turn into az and the z turn into ay.
    float ax = 0.0f, ay = 0.0f, az = 0.0f;
    AboutAxis({1.0f, 0.0f, 0.0f}, 0.4f).GetEulerAngles(ax, ay, az);
    EXPECT_NEAR(ax, 0.0f, 1e-6f);
    EXPECT_NEAR(ay, 0.0f, 1e-6f);
    EXPECT_NEAR(az, 0.4f, 1e-6f);
    // The y turn comes back in ax, so the three results can't be passed to SetEulerAngles in the
    // same order to get the rotation back.
    AboutAxis({0.0f, 1.0f, 0.0f}, 0.3f).GetEulerAngles(ax, ay, az);
    EXPECT_NEAR(ax, 0.3f, 1e-6f);

    EXPECT_NEAR(AboutAxis({0.0f, 1.0f, 0.0f}, 0.5f).GetHeading(), 0.5f, 1e-6f);
}

} // namespace
