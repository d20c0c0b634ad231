#pragma once
#include "foundation/Plane.h"
#include "foundation/Vector3.h"

// Axis-aligned boxes given by minimum and maximum, bounds included.
bool BoxesOverlap(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB);
bool PointInBox(const Vector3& boxMin, const Vector3& boxMax, const Vector3& p);
// True when the corners lie on both sides (distance >= 0 against < 0).
bool BoxStraddlesPlane(const Vector3& boxMin, const Vector3& boxMax, const Plane& plane);
// True when the triangle with the given normal touches the box.
bool TriangleBoxOverlap(const Vector3& boxMin, const Vector3& boxMax, const Vector3& a, const Vector3& b,
    const Vector3& c, const Vector3& normal);
