/*
 * Grows axis-aligned bounds over points taken two at a time, axis by axis.
 */
#include "foundation/Bounds.h"

void ExtendMinMax(float a, float b, float& boxMin, float& boxMax)
{
    // Ordering the pair first costs three comparisons for two values instead of four.
    const bool ordered = a < b;
    const float low = ordered ? a : b;
    const float high = ordered ? b : a;
    if (low < boxMin)
        boxMin = low;
    if (high > boxMax)
        boxMax = high;
}

namespace {

void ExtendByPair(const Vector3& p, const Vector3& q, Vector3& boxMin, Vector3& boxMax)
{
    ExtendMinMax(p.x, q.x, boxMin.x, boxMax.x);
    ExtendMinMax(p.y, q.y, boxMin.y, boxMax.y);
    ExtendMinMax(p.z, q.z, boxMin.z, boxMax.z);
}

} // namespace

void ExtendBounds(const Vector3* points, int count, Vector3& boxMin, Vector3& boxMax)
{
    int i = 0;
    for (; i + 1 < count; i += 2)
        ExtendByPair(points[i], points[i + 1], boxMin, boxMax);
    // An odd last point is paired with itself.
    if (i < count)
        ExtendByPair(points[i], points[i], boxMin, boxMax);
}

void ComputeBoundingBox(const Vector3* points, int count, Vector3& boxMin, Vector3& boxMax)
{
    if (count <= 0)
        return;
    // Seeding both bounds from the first point means their previous contents do not matter.
    boxMin = boxMax = points[0];
    ExtendBounds(points + 1, count - 1, boxMin, boxMax);
}
