#pragma once
#include "foundation/Vector3.h"

// 1 when the ray origin + t direction (t > 0) hits a face of the box, bounds
// included; axes with |direction component| <= 0.00001 are skipped.
int IntersectRayBox(const Vector3& origin, const Vector3& direction, const Vector3& boxMin, const Vector3& boxMax);
// The nearest such hit: 1 and its t, or 0 and t = 1e10.
int IntersectRayBoxDistance(
    const Vector3& origin, const Vector3& direction, const Vector3& boxMin, const Vector3& boxMax, float& t);

// A ray that runs against the plane's normal (direction . normal < -0.00001)
// and meets it at t >= 0; a ray parallel to the plane fails.
bool IntersectRayPlane(const Vector3& origin, const Vector3& direction, const Vector3& point, const Vector3& normal,
    Vector3& hit, float& t);
// Any orientation except exactly parallel; t >= 0.
bool IntersectRayPlaneForward(const Vector3& origin, const Vector3& direction, const Vector3& point,
    const Vector3& normal, Vector3& hit, float& t);
// The whole line: fails when |direction . normal| < 0.00001; t of any sign.
bool IntersectLinePlane(const Vector3& origin, const Vector3& direction, const Vector3& point,
    const Vector3& normal, Vector3& hit, float& t);

// The smaller root of |origin + t direction - centre| = radius; a discriminant
// in [-0.0001, 0) counts as 0. False for a zero direction.
bool IntersectRaySphere(
    const Vector3& center, float radius, const Vector3& origin, const Vector3& direction, float& t);
// Both roots, smaller first; false for a negative discriminant or a zero direction.
bool IntersectRaySphere2(const Vector3& center, float radius, const Vector3& origin, const Vector3& direction,
    float& t0, float& t1);

// The point of segment a..b at the given y; false when the segment is level
// (|b.y - a.y| < 0.00001) or does not reach the height.
bool IntersectSegmentWithHeight(const Vector3& a, const Vector3& b, float height, Vector3& out);
