#pragma once
#include "foundation/Vector3.h"

// The eight corners of an axis-aligned box: the top face (max.y) from
// (min.x, max.z) round to (min.x, min.z), then the bottom face in the same order.
void GetBoxCorners(const Vector3& boxMin, const Vector3& boxMax, Vector3 corners[8]);

// A box as a sphere round its centre followed by its corners (the culling
// tests read it in this order) and its extent.
struct BoundingBox {
    Vector3 center;
    float radius;
    Vector3 corners[8];
    Vector3 minimum;
    Vector3 maximum;

    BoundingBox() = default;
    BoundingBox(const Vector3& boxMin, const Vector3& boxMax);
};
