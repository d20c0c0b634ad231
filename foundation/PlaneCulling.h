#pragma once
#include "foundation/BoundingBox.h"
#include "foundation/Plane.h"
#include "foundation/Vector3.h"

// Tests of points, spheres and boxes against arrays of count planes; "behind"
// is the negative side of a plane.

// True when the four points all lie below the threshold of one common plane.
bool QuadOutsidePlanes(const Vector3 points[4], const Plane* planes, int count, float threshold);
// True when the eight corners all lie behind one common plane.
bool BoxOutsidePlanes(const Vector3 corners[8], const Plane* planes, int count);
// The same for a bounding box, decided by its sphere where that suffices.
bool BoundingBoxOutsidePlanes(const BoundingBox& box, const Plane* planes, int count);
// True when the box lies wholly behind every plane.
bool BoundingBoxBehindPlanes(const BoundingBox& box, const Plane* planes, int count);
// True when the sphere lies wholly behind some plane.
bool SphereOutsidePlanes(const Vector3& center, float radius, const Plane* planes, int count);
// True when the sphere lies wholly behind every plane (and for no planes).
bool SphereBehindAllPlanes(const Vector3& center, float radius, const Plane* planes, int count);
