/*
 * Solves the plane equation normal . p + d = 0 for lines and points, without assuming a unit
 * normal.
 */
#include "foundation/Plane.h"

#include <cmath>

bool Plane::IntersectLine(const Vector3& origin, const Vector3& direction, Vector3& point, float& t) const
{
    const float along = Vec3Dot(normal, direction);
    if (std::fabs(along) <= 1e-35f)
        return false;
    // With normal (0, 0, 1), d = -5, origin z 1 and direction z 2, t is (5 - 1) / 2 = 2.
    t = (-d - Vec3Dot(normal, origin)) / along;
    point = origin + t * direction;
    return true;
}

void Plane::SetFromPointNormal(const Vector3& point, const Vector3& n)
{
    normal = n;
    d = -Vec3Dot(point, n);
}

float Plane::ProjectionFactor(const Vector3& p) const
{
    const float squared = Vec3Dot(normal, normal);
    if (squared <= 1e-35f)
        return 0.0f;
    return Distance(p) / squared;
}
