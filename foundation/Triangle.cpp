/*
 * Tests points against triangles using cross products: PointInTriangle compares edge sides, while
 * IntersectRayTriangle uses the weights from TriangleBarycentric.
 */
#include "foundation/Triangle.h"

namespace {

float EdgeSide(const Vector3& from, const Vector3& to, const Vector3& normal, const Vector3& p)
{
    return Vec3Dot(Vec3Cross(to - from, p - from), normal);
}

} // namespace

bool PointInTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal, const Vector3& p)
{
    const float s1 = EdgeSide(a, b, normal, p);
    const float s2 = EdgeSide(b, c, normal, p);
    const float s3 = EdgeSide(c, a, normal, p);
    // A zero fits either sign, which is what admits points on an edge.
    return (s1 <= 0.0f && s2 <= 0.0f && s3 <= 0.0f) || (s1 >= 0.0f && s2 >= 0.0f && s3 >= 0.0f);
}

bool TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c, Vector3& out)
{
    out = Vec3Cross(b - a, c - a);
    if (Vec3Length(out) == 0.0f)
        return false;
    Vector3Normalize(out, out);
    return true;
}

void TriangleBarycentric(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p,
    const Vector3& direction, float& wc, float& wb)
{
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 s = p - a;
    // Zero when the direction is parallel to the plane or the triangle has no area. For a =
    // (0,0,0), b = (1,0,0), c = (0,1,0), p = (0.25,0.5,3) and direction (0,0,1) it is 1, giving wc
    // 0.5 and wb 0.25.
    const float determinant = Vec3Dot(Vec3Cross(e1, e2), direction);
    wc = Vec3Dot(Vec3Cross(e1, s), direction) / determinant;
    wb = Vec3Dot(Vec3Cross(s, e2), direction) / determinant;
}

bool IntersectRayTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& direction,
    const Vector3& p, float margin)
{
    float wc = 0.0f;
    float wb = 0.0f;
    TriangleBarycentric(a, b, c, p, direction, wc, wb);
    // The remainder is a's weight. Distance along the line is not tested, so a hit behind p counts
    // too.
    return wb > margin && wc > margin && 1.0f - wb - wc > margin;
}
