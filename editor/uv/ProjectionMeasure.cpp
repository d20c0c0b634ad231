/*
 * Reads an object's triangles to find the box that a projection's mapped UVs cover, with its size
 * in texels, and the normal and up vectors to project along. Both methods leave the object table
 * unchanged and return their results through pointers. Vertex numbers beyond the vertex array are
 * skipped. RemapProjection uses the box to keep the old size and place, and RemapAutomatic passes
 * the detected vectors on to it.
 */
#include "editor/app/EditorCore.h"

#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "foundation/Vector3.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int kDefaultTextureSize = 128;

bool IsUnmappedCorner(float u, float v)
{
    return IsUnmappedUv(u, v);
}

Vector3 PositionOf(const SceneObject& object, int vertex)
{
    const float* p = object.positions + 3 * vertex;
    return {p[0], p[1], p[2]};
}

} // namespace

void EditorCore::MeasureProjectionUv(int object, int projection, int* pixelWidth, int* pixelHeight, float* minU,
                                     float* minV) const
{
    int width = kDefaultTextureSize, height = kDefaultTextureSize;
    if (HasCurrentMaterial()) {
        const CSize size = g_currentMaterial->currentImage->GetSize();
        width = size.cx;
        height = size.cy;
    }
    // Start values beyond ordinary UVs, so that the first mapped corner replaces all four.
    float lowU = 7654321.0f, lowV = 7654321.0f, highU = -7654321.0f, highV = -7654321.0f;
    const SceneObject& record = SceneObjectTable.records[object];
    const ProjectionRecord& p = record.projections[projection];
    // The range is cut at the face count, so a projection record that reaches too far does not
    // read past the triangles.
    const int end = std::min<int>(p.firstTriangle + p.triangleCount, record.faceCount);
    bool anyMapped = false;
    for (int t = p.firstTriangle; t < end; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int vertex = record.triangles[3 * t + k];
            if (vertex >= record.vertexCount)
                continue;
            const float u = record.uvs[2 * vertex], v = record.uvs[2 * vertex + 1];
            if (IsUnmappedCorner(u, v))
                continue;
            anyMapped = true;
            lowU = std::min(lowU, u);
            highU = std::max(highU, u);
            lowV = std::min(lowV, v);
            highV = std::max(highV, v);
        }
    }
    // A projection with triangles but no mapped corner, or with no extent along an axis, gets 0 to
    // 0.5 on that axis. On a 128-texel side that is 64 texels, so a remap has a size to aim for.
    if (p.triangleCount > 0) {
        if (!anyMapped || highU == lowU)
            lowU = 0.0f, highU = 0.5f;
        if (!anyMapped || highV == lowV)
            lowV = 0.0f, highV = 0.5f;
    }
    *pixelWidth = ScaleToInteger(highU - lowU, width);
    *pixelHeight = ScaleToInteger(highV - lowV, height);
    *minU = lowU;
    *minV = lowV;
}

int EditorCore::DetectVectors(int object, const std::uint16_t* triangles, int triangleCount, float normal[3],
                              float up[3]) const
{
    const SceneObject& record = SceneObjectTable.records[object];
    Vector3 sum{0, 0, 0}, first{0, 0, 0};
    for (int t = 0; t < triangleCount; ++t) {
        const std::uint16_t* corner = triangles + 3 * t;
        if (corner[0] >= record.vertexCount || corner[1] >= record.vertexCount || corner[2] >= record.vertexCount)
            continue;
        const Vector3 p0 = PositionOf(record, corner[0]);
        // The third corner comes first in the product: corners (0,0,0), (1,0,0), (0,1,0) give
        // (0,0,-1). Each normal has unit length before it is summed, so large and small triangles
        // weigh the same.
        Vector3 n = Vec3Cross(PositionOf(record, corner[2]) - p0, PositionOf(record, corner[1]) - p0);
        Vector3Normalize(n, n);
        if (t == 0)
            first = n;
        sum = sum + n;
    }
    Vector3 chosen = first;
    // Normals that cancel out, as on two opposite faces, leave no usable direction, and triangle 0
    // decides instead. With no triangles the normal stays zero, which RemapProjection rejects.
    if (Vec3Length(sum) >= 0.0001f)
        Vector3Normalize(chosen, sum);
    normal[0] = chosen.x, normal[1] = chosen.y, normal[2] = chosen.z;

    static constexpr Vector3 kAxes[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    float smallest = FLT_MAX;
    Vector3 best = kAxes[0];
    for (const Vector3& axis : kAxes) {
        const float along = std::fabs(Vec3Dot(axis, chosen));
        // Picks the axis most nearly square to the normal, so that up is not parallel to it. The
        // strict comparison gives ties to the earlier axis: normal (0,0,1) gives up (1,0,0).
        if (along < smallest) {
            smallest = along;
            best = axis;
        }
    }
    up[0] = best.x, up[1] = best.y, up[2] = best.z;
    return 0;
}
