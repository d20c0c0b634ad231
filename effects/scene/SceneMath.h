#pragma once
#include "foundation/Vector3.h"

// Component-wise minimum and maximum; equal components come from b.
Vector3* Vector3Min(Vector3* out, const Vector3& a, const Vector3& b);
Vector3* Vector3Max(Vector3* out, const Vector3& a, const Vector3& b);
// e to the x, as 2 to the x log2 e.
float ExpF(float x);
