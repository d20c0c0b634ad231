#include "foundation/Plane.h"

#include <cmath>

bool Plane::IntersectLine(const Vector3& origin, const Vector3& direction, Vector3& point, float& t) const
{
    const float along = Vec3Dot(normal, direction);
    if (std::fabs(along) <= 1e-35f)
        return false;
    t = (-d - Vec3Dot(normal, origin)) / along;
    point = origin + t * direction;
    return true;
}
