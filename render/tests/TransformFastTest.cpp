/*
 * Checks the array versions of the point and vector transforms against the single-element matrix
 * functions, which serve as the reference, for 0, 1 and 7 elements, and checks that neither writes
 * past the requested count.
 */
#include "render/TransformFast.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TransformFast, MatchesTheMatrixTransforms)
{
    Matrix4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(i % 5) - 1.5f + static_cast<float>(i) * 0.25f;
    for (int count : {0, 1, 7}) {
        std::vector<Vector3> source;
        for (int j = 0; j < count; ++j)
            source.push_back({static_cast<float>(j), 1.0f - static_cast<float>(j), 0.5f * static_cast<float>(j)});
        // The extra slot is a guard: with 7 elements index 7 must keep its -9 values, and with 0
        // the guard is index 0, so both calls must write nothing.
        std::vector<Vector3> points(count + 1, Vector3{-9, -9, -9}), vectors(count + 1, Vector3{-9, -9, -9});
        TransformPointsFast(m, source.data(), points.data(), count);
        TransformVectorsFast(m, source.data(), vectors.data(), count);
        for (int j = 0; j < count; ++j) {
            Vector3 point, vector;
            Matrix4TransformPoint(m, source[j], point);
            Matrix4TransformVector(m, source[j], vector);
            EXPECT_TRUE(Vec3Near(points[j], point)) << count << " " << j;
            EXPECT_TRUE(Vec3Near(vectors[j], vector)) << count << " " << j;
        }
        EXPECT_TRUE(Vec3Equal(points[count], {-9, -9, -9})) << "wrote past " << count;
        EXPECT_TRUE(Vec3Equal(vectors[count], {-9, -9, -9})) << "wrote past " << count;
    }
}

} // namespace
