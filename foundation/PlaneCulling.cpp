/*
 * Tests points, boxes and spheres against a set of planes by signed distance. The Outside tests
 * ask whether one plane alone has the whole shape beyond it, the Behind tests whether every plane
 * does. The BoundingBox tests try the radius first and look at the corners only when that leaves
 * the answer open.
 */
#include "foundation/PlaneCulling.h"

namespace {

// The outcode test: a point below the threshold of no plane keeps the set in
// view; otherwise the set is outside when all points share a plane.
bool PointsOutsideOnePlane(const Vector3* points, int pointCount, const Plane* planes, int count, float threshold)
{
    for (int i = 0; i < count; ++i) {
        bool allBelow = true;
        for (int p = 0; p < pointCount && allBelow; ++p)
            allBelow = planes[i].Distance(points[p]) < threshold;
        if (allBelow)
            return true;
    }
    return false;
}

} // namespace

bool QuadOutsidePlanes(const Vector3 points[4], const Plane* planes, int count, float threshold)
{
    return PointsOutsideOnePlane(points, 4, planes, count, threshold);
}

bool BoxOutsidePlanes(const Vector3 corners[8], const Plane* planes, int count)
{
    return PointsOutsideOnePlane(corners, 8, planes, count, 0.0f);
}

bool BoundingBoxOutsidePlanes(const BoundingBox& box, const Plane* planes, int count)
{
    bool anyNegative = false;
    for (int i = 0; i < count; ++i) {
        const float distance = planes[i].Distance(box.center);
        // Comparing with the radius assumes unit normals, since Distance scales with the normal's
        // length.
        if (distance < -box.radius)
            return true;
        anyNegative = anyNegative || distance < 0.0f;
    }
    return anyNegative && BoxOutsidePlanes(box.corners, planes, count);
}

bool BoundingBoxBehindPlanes(const BoundingBox& box, const Plane* planes, int count)
{
    bool straddles = false;
    for (int i = 0; i < count; ++i) {
        const float distance = planes[i].Distance(box.center);
        if (distance >= 0.0f)
            return false;
        // With radius 5, a centre at -3 leaves part of the sphere past the plane, so the corners
        // must decide; at -6 they need not.
        straddles = straddles || distance > -box.radius;
    }
    if (!straddles)
        return true;
    for (const Vector3& corner : box.corners) {
        for (int i = 0; i < count; ++i) {
            // A corner exactly on a plane still counts as behind.
            if (planes[i].Distance(corner) > 0.0f)
                return false;
        }
    }
    return true;
}

bool SphereOutsidePlanes(const Vector3& center, float radius, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i) {
        if (planes[i].Distance(center) < -radius)
            return true;
    }
    return false;
}

bool SphereBehindAllPlanes(const Vector3& center, float radius, const Plane* planes, int count)
{
    // With no planes this returns true, whereas SphereOutsidePlanes returns false.
    for (int i = 0; i < count; ++i) {
        if (planes[i].Distance(center) > -radius)
            return false;
    }
    return true;
}
