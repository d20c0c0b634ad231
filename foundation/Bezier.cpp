/*
 * Evaluates quadratic Bezier curves and 3 x 3 patches by weighting control points with the three
 * polynomials that WeightsAt computes for a parameter. A patch applies this twice, along each row
 * in u and then across the three row results in v, and swaps in the slope weights for one
 * direction to get each tangent.
 */
#include "foundation/Bezier.h"

#include <algorithm>

namespace {

struct QuadraticWeights {
    float value[3];
    float slope[3];
};

QuadraticWeights WeightsAt(float t)
{
    // At t = 0.5 the values are 0.25, 0.5, 0.25 and the slopes, their derivatives in t, are -1, 0,
    // 1; values sum to 1 and slopes to 0.
    return {{(1.0f - t) * (1.0f - t), 2.0f * t * (1.0f - t), t * t}, {2.0f * t - 2.0f, 2.0f - 4.0f * t, 2.0f * t}};
}

Vector3 Weighted(const Vector3* points, const float weights[3])
{
    return weights[0] * points[0] + weights[1] * points[1] + weights[2] * points[2];
}

} // namespace

void SampleQuadraticBezier(const Vector3 control[3], Vector3* out, int n)
{
    if (n < 1)
        return;
    for (int k = 0; k <= n; ++k)
        out[k] = Weighted(control, WeightsAt(static_cast<float>(k) / static_cast<float>(n)).value);
}

void TessellateBezierPatch(
    const Vector3 control[9], Vector3* positions, Vector3* normals, float* texCoords, int nu, int nv)
{
    if (nu < 1 || nv < 1)
        return;
    nu = std::min(nu, kMaxPatchSegments);
    nv = std::min(nv, kMaxPatchSegments);
    int index = 0;
    for (int j = 0; j <= nv; ++j) {
        // Dividing by nv after the clamp makes the last row land on v = 1 exactly.
        const float v = static_cast<float>(j) / static_cast<float>(nv);
        const QuadraticWeights across = WeightsAt(v);
        for (int i = 0; i <= nu; ++i, ++index) {
            const float u = static_cast<float>(i) / static_cast<float>(nu);
            const QuadraticWeights along = WeightsAt(u);
            // Each row's point at u and its slope in u, then blended across rows.
            Vector3 rowPoint[3];
            Vector3 rowSlope[3];
            for (int r = 0; r < 3; ++r) {
                rowPoint[r] = Weighted(control + 3 * r, along.value);
                rowSlope[r] = Weighted(control + 3 * r, along.slope);
            }
            positions[index] = Weighted(rowPoint, across.value);
            const Vector3 alongU = Weighted(rowSlope, across.value);
            const Vector3 alongV = Weighted(rowPoint, across.slope);
            Vector3Normalize(normals[index], Vec3Cross(alongV, alongU));
            texCoords[2 * index] = u;
            texCoords[2 * index + 1] = v;
        }
    }
}
