#include "render/TransformFast.h"

namespace {

// One output component c of every vector: x m[c] + y m[4 + c] + z m[8 + c] + t.
void TransformComponent(const Matrix4& m, int c, float t, const Vector3* __restrict source,
                        Vector3* __restrict destination, int count)
{
    const float mx = m[c], my = m[4 + c], mz = m[8 + c];
    float* out = &destination->x + c;
    for (int j = 0; j < count; ++j)
        out[3 * j] = source[j].x * mx + source[j].y * my + source[j].z * mz + t;
}

} // namespace

void TransformPointsFast(const Matrix4& m, const Vector3* source, Vector3* destination, int count)
{
    for (int c = 0; c < 3; ++c)
        TransformComponent(m, c, m[12 + c], source, destination, count);
}

void TransformVectorsFast(const Matrix4& m, const Vector3* source, Vector3* destination, int count)
{
    for (int c = 0; c < 3; ++c)
        TransformComponent(m, c, 0.0f, source, destination, count);
}
