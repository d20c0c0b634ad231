/*
 * Derives a box's corners, centre and enclosing radius from its two extremes.
 */
#include "foundation/BoundingBox.h"

void GetBoxCorners(const Vector3& lo, const Vector3& hi, Vector3 corners[8])
{
    corners[0] = {lo.x, hi.y, hi.z};
    corners[1] = {hi.x, hi.y, hi.z};
    corners[2] = {hi.x, hi.y, lo.z};
    corners[3] = {lo.x, hi.y, lo.z};
    corners[4] = {lo.x, lo.y, hi.z};
    corners[5] = {hi.x, lo.y, hi.z};
    corners[6] = {hi.x, lo.y, lo.z};
    corners[7] = {lo.x, lo.y, lo.z};
}

// The radius initializer reads center, so center has to stay declared before radius in the class.
BoundingBox::BoundingBox(const Vector3& boxMin, const Vector3& boxMax)
    : center((boxMin + boxMax) / 2.0f), radius(Vec3Length(boxMax - center)), minimum(boxMin), maximum(boxMax)
{
    GetBoxCorners(boxMin, boxMax, corners);
}
