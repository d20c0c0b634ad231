/*
 * Component-wise vector minimum and maximum, returning out for chaining, and an exponential by way
 * of exp2, using log2 e as the factor.
 */
#include "effects/scene/SceneMath.h"

#include <cmath>

Vector3* Vector3Min(Vector3* out, const Vector3& a, const Vector3& b)
{
    *out = {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    return out;
}

Vector3* Vector3Max(Vector3* out, const Vector3& a, const Vector3& b)
{
    *out = {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    return out;
}

float ExpF(float x)
{
    return std::exp2(x * 1.44269504f);
}
