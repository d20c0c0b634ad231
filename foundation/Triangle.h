#pragma once
#include "foundation/Vector3.h"

// True when p lies inside the triangle or on an edge, seen along the normal;
// either winding is accepted.
bool PointInTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal, const Vector3& p);

// (b - a) x (c - a) normalised; false (out left unnormalised) for length 0.
bool TriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c, Vector3& out);

// The weights of c and b of the point where the line through p along the
// direction meets the triangle's plane.
void TriangleBarycentric(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p,
    const Vector3& direction, float& wc, float& wb);

// True when that point lies inside with all three weights above the margin.
bool IntersectRayTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& direction,
    const Vector3& p, float margin);
