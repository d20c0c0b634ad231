#pragma once
#include "foundation/Vector3.h"

// p moved along the unit normal onto the plane through planePoint.
void ProjectPointOnPlane(const Vector3& planePoint, const Vector3& normal, const Vector3& p, Vector3& out);

// The closest point to p on the infinite line through a and b; returns the
// squared distance from p.
float ClosestPointOnLine(const Vector3& a, const Vector3& b, const Vector3& p, Vector3& out);
// The closest point to p on the line through a along the unit direction d.
inline Vector3 ClosestPointOnUnitLine(const Vector3& a, const Vector3& d, const Vector3& p)
{
    return a + Vec3Dot(p - a, d) * d;
}
// The same on the segment a..b.
float ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p, Vector3& out);
// The same on the triangle with the given unit normal.
float ClosestPointOnTriangle(
    const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal, const Vector3& p, Vector3& out);
