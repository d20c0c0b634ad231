#pragma once
#include "foundation/Vector3.h"

// Extends [boxMin, boxMax] by the pair: the smaller against the minimum, the
// larger against the maximum.
void ExtendMinMax(float a, float b, float& boxMin, float& boxMax);
// Extends the box by count points, taken in pairs.
void ExtendBounds(const Vector3* points, int count, Vector3& boxMin, Vector3& boxMax);
// The box of count points; boxMin and boxMax stay untouched for count <= 0.
void ComputeBoundingBox(const Vector3* points, int count, Vector3& boxMin, Vector3& boxMax);
