/*
 * Finds the point of a plane, line, segment or triangle nearest to p; the triangle case projects
 * onto its plane and falls back to the nearest edge when the projection lands outside.
 */
#include "foundation/ClosestPoints.h"

#include "foundation/Triangle.h"

namespace {

float SquaredDistance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return Vec3Dot(d, d);
}

} // namespace

void ProjectPointOnPlane(const Vector3& planePoint, const Vector3& normal, const Vector3& p, Vector3& out)
{
    out = p - Vec3Dot(p - planePoint, normal) * normal;
}

float ClosestPointOnLine(const Vector3& a, const Vector3& b, const Vector3& p, Vector3& out)
{
    Vector3 d;
    Vector3Normalize(d, b - a);
    const Vector3 closest = ClosestPointOnUnitLine(a, d, p);
    const float distance = SquaredDistance(p, closest);
    // Written only after the distance is measured, so out may be the same object as p.
    out = closest;
    return distance;
}

float ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p, Vector3& out)
{
    const Vector3 ab = b - a;
    const float squaredLength = Vec3Dot(ab, ab);
    // A zero length would divide by zero, so t becomes 0 and picks a. For a = (0,0,0), b =
    // (4,0,0), p = (1,2,0), t is 4 / 16 = 0.25, giving (1,0,0) and squared distance 4.
    const float t = squaredLength == 0.0f ? 0.0f : Vec3Dot(p - a, ab) / squaredLength;
    const Vector3 closest = t <= 0.0f ? a : t > 1.0f ? b : a + t * ab;
    const float distance = SquaredDistance(p, closest);
    out = closest;
    return distance;
}

float ClosestPointOnTriangle(
    const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal, const Vector3& p, Vector3& out)
{
    Vector3 closest;
    ProjectPointOnPlane(a, normal, p, closest);
    float best = SquaredDistance(p, closest);
    if (!PointInTriangle(a, b, c, normal, closest)) {
        // Edges are measured from p, not its projection, so best keeps the height above the plane.
        best = ClosestPointOnSegment(a, b, p, closest);
        // Only a strictly nearer edge replaces an earlier one.
        const auto tryEdge = [&](const Vector3& from, const Vector3& to) {
            Vector3 onEdge;
            const float distance = ClosestPointOnSegment(from, to, p, onEdge);
            if (distance < best) {
                best = distance;
                closest = onEdge;
            }
        };
        tryEdge(b, c);
        tryEdge(c, a);
    }
    out = closest;
    return best;
}
