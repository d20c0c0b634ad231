#pragma once
#include "foundation/Vector3.h"

// The signed distance of a point p is normal . p + d.
struct Plane {
    Vector3 normal;
    float d;

    float Distance(const Vector3& p) const { return Vec3Dot(normal, p) + d; }
    // The plane through point with this normal (not normalised).
    void SetFromPointNormal(const Vector3& point, const Vector3& n);
    // (normal . p + d) / |normal|^2, so that p - factor x normal lies on the
    // plane; 0 when |normal|^2 is at most 1e-35.
    float ProjectionFactor(const Vector3& p) const;
    // Where the line origin + t direction meets the plane; false when the line
    // runs parallel to it (|normal . direction| <= 1e-35).
    bool IntersectLine(const Vector3& origin, const Vector3& direction, Vector3& point, float& t) const;
};
static_assert(sizeof(Plane) == 16);
