/*
 * Checks the closest-point functions for lines, segments, planes and triangles, which return a
 * squared distance or write the point found to an out parameter. Simple shapes use results worked
 * out by hand. Random triangles are compared with a search over a grid of points by
 * BruteForceSquaredDistance, and OnTriangle then confirms that the returned point belongs to the
 * triangle.
 */
#include "foundation/ClosestPoints.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

TEST(ClosestPointsTest, LineIsInfiniteAndSegmentIsClamped)
{
    const Vector3 a = {0.0f, 0.0f, 0.0f};
    const Vector3 b = {2.0f, 0.0f, 0.0f};
    Vector3 out;
    EXPECT_EQ(ClosestPointOnLine(a, b, {1.5f, 0.0f, 0.0f}, out), 0.0f);
    EXPECT_TRUE(Vec3Equal(out, {1.5f, 0.0f, 0.0f}));
    // The line runs on past b, so x = 5 is kept and only y = 3 counts: 3 * 3 = 9, the squared
    // distance.
    EXPECT_FLOAT_EQ(ClosestPointOnLine(a, b, {5.0f, 3.0f, 0.0f}, out), 9.0f);
    EXPECT_TRUE(Vec3Near(out, {5.0f, 0.0f, 0.0f}));

    struct Case {
        Vector3 p;
        Vector3 closest;
    };
    // The points lie before a, past b and beside the middle. The second is clamped to b, which
    // leaves (3, 3, 0) and a squared distance of 18.
    const Case cases[] = {
        {{-1.0f, 1.0f, 0.0f}, a},
        {{5.0f, 3.0f, 0.0f}, b},
        {{1.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Vector3 d = c.p - c.closest;
        EXPECT_FLOAT_EQ(ClosestPointOnSegment(a, b, c.p, out), Vec3Dot(d, d)) << c.p;
        EXPECT_TRUE(Vec3Near(out, c.closest)) << c.p;
    }
    // Both ends are equal, so dividing by the squared length would divide by zero; the result has
    // to be the end itself.
    EXPECT_FLOAT_EQ(ClosestPointOnSegment(b, b, {2.0f, 1.0f, 0.0f}, out), 1.0f) << "segment of length 0";
    EXPECT_TRUE(Vec3Equal(out, b));
}

TEST(ClosestPointsTest, ProjectionOntoAPlane)
{
    Vector3 out;
    ProjectPointOnPlane({0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {3.0f, -4.0f, 1.0f}, out);
    EXPECT_TRUE(Vec3Near(out, {3.0f, 2.0f, 1.0f}));
}

Vector3 RandomPoint(std::mt19937& random)
{
    std::uniform_real_distribution<float> any(-2.0f, 2.0f);
    return {any(random), any(random), any(random)};
}

// The nearest of a dense grid of points on the triangle.
float BruteForceSquaredDistance(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)
{
    // i + j <= kSteps keeps the weights of b and c at a sum of at most 1, so no grid point leaves
    // the triangle.
    constexpr int kSteps = 200;
    float best = 1e30f;
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; i + j <= kSteps; ++j) {
            const float u = static_cast<float>(i) / kSteps;
            const float v = static_cast<float>(j) / kSteps;
            const Vector3 d = a + u * (b - a) + v * (c - a) - p;
            best = std::min(best, Vec3Dot(d, d));
        }
    }
    return best;
}

// True when p lies on the triangle: in its plane with weights in [0, 1].
bool OnTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)
{
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 s = p - a;
    const float d11 = Vec3Dot(e1, e1), d12 = Vec3Dot(e1, e2), d22 = Vec3Dot(e2, e2);
    const float s1 = Vec3Dot(s, e1), s2 = Vec3Dot(s, e2);
    // Solves the 2x2 system for the weights of e1 and e2. A triangle without area makes det zero.
    const float det = d11 * d22 - d12 * d12;
    const float u = (s1 * d22 - s2 * d12) / det;
    const float v = (s2 * d11 - s1 * d12) / det;
    const Vector3 residual = s - u * e1 - v * e2;
    constexpr float kSlack = 1e-3f;
    return u >= -kSlack && v >= -kSlack && u + v <= 1.0f + kSlack && Vec3Length(residual) < kSlack;
}

TEST(ClosestPointsTest, TriangleAgreesWithBruteForce)
{
    std::mt19937 random(5);
    for (int n = 0; n < 60; ++n) {
        const Vector3 a = RandomPoint(random);
        const Vector3 b = RandomPoint(random);
        const Vector3 c = RandomPoint(random);
        const Vector3 p = RandomPoint(random);
        Vector3 normal;
        Vector3Normalize(normal, Vec3Cross(b - a, c - a));
        Vector3 out;
        const float distance = ClosestPointOnTriangle(a, b, c, normal, p, out);
        const float brute = BruteForceSquaredDistance(a, b, c, p);
        // One-sided, because the grid can miss the nearest point and come out larger. A distance
        // that is too small is caught by the two checks below.
        EXPECT_LE(distance, brute + 1e-4f) << "triangle " << a << b << c << " point " << p;
        const Vector3 d = out - p;
        EXPECT_NEAR(Vec3Dot(d, d), distance, 1e-4f);
        EXPECT_TRUE(OnTriangle(a, b, c, out)) << "triangle " << a << b << c << " point " << p << " out " << out;
    }
}

TEST(ClosestPointsTest, TriangleInsideAndBeyondACorner)
{
    // Beyond corner b, edges ab and bc both end there.
    const Vector3 a = {0.0f, 0.0f, 0.0f};
    const Vector3 b = {1.0f, 0.0f, 0.0f};
    const Vector3 c = {0.0f, 1.0f, 0.0f};
    Vector3 out;
    // From b to the point is (2, -1, 0), and 4 + 1 = 5.
    EXPECT_FLOAT_EQ(ClosestPointOnTriangle(a, b, c, {0.0f, 0.0f, 1.0f}, {3.0f, -1.0f, 0.0f}, out), 5.0f);
    EXPECT_TRUE(Vec3Near(out, b));
    EXPECT_FLOAT_EQ(ClosestPointOnTriangle(a, b, c, {0.0f, 0.0f, 1.0f}, {0.2f, 0.3f, 2.0f}, out), 4.0f);
    EXPECT_TRUE(Vec3Near(out, {0.2f, 0.3f, 0.0f}));
}

} // namespace
