/*
 * Holds the geometry of several object parts and answers questions about it: its box, segment
 * hits, overlap, depth and vertex normals. Callers fill the per-part arrays first and then set or
 * compute the box, since both segment tests reject against it before they look at a face. Those
 * tests and the overlap test share AnyFace, which walks the faces and leaves the decision to a
 * callable. The arrays are borrowed pointers, so their data must stay alive while the batch is
 * used.
 */
#include "effects/scene/GeometryBatch.h"

#include "effects/scene/SceneMath.h"
#include "foundation/BoxTests.h"
#include "foundation/RayTests.h"
#include "foundation/Triangle.h"
#include "render/Material.h"
#include "render/Mesh.h"

#include <algorithm>
#include <limits>

// In the initialiser list partCount means the argument. Each per-part vector starts with that many
// zeros or null pointers, so a part whose counts were not set gives the loops nothing to do.
GeometryBatch::GeometryBatch(int partCount)
    : partCount(partCount), vertexCounts(partCount), positions(partCount), normals(partCount),
      texCoords(partCount), secondTexCoords(partCount), colours(partCount), specularColours(partCount),
      faceCounts(partCount), faces(partCount), faceNormals(partCount), materials(partCount),
      listCounts(partCount), lists(partCount), nearestDepths(partCount)
{
}

void GeometryBatch::ComputeBounds()
{
    // Inverted at first, so that the first vertex replaces both limits: x values of 5 and -2 end
    // as minimum -2 and maximum 5.
    boxMin = {1000000.0f, 1000000.0f, 1000000.0f};
    boxMax = {-1000000.0f, -1000000.0f, -1000000.0f};
    for (int part = 0; part < partCount; ++part)
        for (int v = 0; v < vertexCounts[part]; ++v) {
            Vector3Min(&boxMin, positions[part][v], boxMin);
            Vector3Max(&boxMax, positions[part][v], boxMax);
        }
}

void GeometryBatch::GetBoxCorners(Vector3 corners[8]) const
{
    const Vector3& m = boxMin;
    const Vector3& M = boxMax;
    // Entries i and i + 4 share x and z, so each such pair is an upright edge.
    const Vector3 points[8] = {
        {m.x, M.y, M.z}, {M.x, M.y, M.z}, {M.x, M.y, m.z}, {m.x, M.y, m.z},
        {m.x, m.y, M.z}, {M.x, m.y, M.z}, {M.x, m.y, m.z}, {m.x, m.y, m.z},
    };
    std::copy(points, points + 8, corners);
}

// Takes the box as given, without comparing it with the vertices. A box that is too small makes
// the segment tests miss faces.
void GeometryBatch::SetBounds(const Vector3& minimum, const Vector3& maximum)
{
    boxMin = minimum;
    boxMax = maximum;
}

int GeometryBatch::FindInPartList(int part, std::uint32_t value) const
{
    for (int i = 0; i < listCounts[part]; ++i)
        if (lists[part][i] == value)
            return i;
    return -1;
}

const BatchRecord* GeometryBatch::FindRecord(std::uint32_t key) const
{
    for (int i = 0; i < recordCount; ++i)
        if (records[i].words[4] == key)
            return &records[i];
    return nullptr;
}

// A part with faces needs positions, faces and faceNormals set, as they are read unchecked. Corner
// indices count from the part's own first vertex.
template <class UsePart, class Hit>
bool GeometryBatch::AnyFace(UsePart usePart, Hit hit) const
{
    for (int part = 0; part < partCount; ++part) {
        if (!usePart(part))
            continue;
        const Vector3* p = positions[part];
        for (int f = 0; f < faceCounts[part]; ++f) {
            const std::uint16_t* corner = faces[part][f].index;
            if (hit(p[corner[0]], p[corner[1]], p[corner[2]], faceNormals[part][f]))
                return true;
        }
    }
    return false;
}

bool GeometryBatch::IntersectSegmentNearest(const Vector3& origin, const Vector3& direction, float& t) const
{
    if (typeClass == kMeshClassEmpty || typeClass == kMeshClassCdm ||
        !IntersectRayBox(origin, direction, boxMin, boxMax))
        return false;
    // From here t is overwritten even when no face is hit, while the rejection above leaves it
    // alone. Read it only after a true result.
    t = std::numeric_limits<float>::max();
    bool found = false;
    AnyFace([](int) { return true; },
            [&](const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal) {
                Vector3 hit;
                float s;
                // s is the fraction of direction travelled, so 0 to 1 keeps the hit on the
                // segment. Hits at 0.7 and then 0.3 leave t at 0.3.
                if (IntersectRayPlane(origin, direction, a, normal, hit, s) && s >= 0 && s <= 1 && s <= t &&
                    PointInTriangle(a, b, c, normal, hit)) {
                    t = s;
                    found = true;
                }
                // Keeps the walk going, because a later face may be nearer.
                return false;
            });
    return found;
}

bool GeometryBatch::IntersectSegmentAny(const Vector3& origin, const Vector3& direction, bool skipTranslucent) const
{
    if (typeClass == kMeshClassEmpty || typeClass == kMeshClassCdm || typeClass == kMeshClassTextured ||
        !IntersectRayBox(origin, direction, boxMin, boxMax))
        return false;
    // A part without a material is tested even when translucent parts are skipped.
    return AnyFace([&](int part) { return !(skipTranslucent && materials[part] && materials[part]->IsAlphaBlended()); },
                   [&](const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal) {
                       Vector3 hit;
                       float s;
                       return IntersectRayPlane(origin, direction, a, normal, hit, s) && s >= 0 && s <= 1 &&
                              PointInTriangle(a, b, c, normal, hit);
                   });
}

// Unlike the segment tests, this consults neither typeClass nor the batch's own box.
bool GeometryBatch::OverlapsBox(const Vector3& minimum, const Vector3& maximum) const
{
    return AnyFace([](int) { return true; },
                   [&](const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal) {
                       return TriangleBoxOverlap(minimum, maximum, a, b, c, normal);
                   });
}

void GeometryBatch::ComputeMinDepth(int part, Matrix4 matrix)
{
    float& depth = nearestDepths[part];
    // Stays at 1000000 for a part without vertices.
    depth = 1000000.0f;
    for (int v = 0; v < vertexCounts[part]; ++v) {
        const Vector3& p = positions[part][v];
        const float z = p.x * matrix[2] + p.y * matrix[6] + p.z * matrix[10] + matrix[14];
        if (z < depth)
            depth = z;
    }
}

void GeometryBatch::ComputeVertexNormals()
{
    for (int part = 0; part < partCount; ++part) {
        Vector3* n = normals[part];
        const Vector3* p = positions[part];
        // Cleared first because the face loop only adds to these values.
        for (int v = 0; v < vertexCounts[part]; ++v)
            n[v] = {0, 0, 0};
        for (int f = 0; f < faceCounts[part]; ++f) {
            const std::uint16_t* corner = faces[part][f].index;
            Vector3 faceNormal = Vec3Cross(p[corner[1]] - p[corner[0]], p[corner[2]] - p[corner[0]]);
            // Made unit length before adding, so a large face weighs no more than a small one.
            // Faces along x and y give (1, 1, 0), which ends as about (0.71, 0.71, 0).
            Vector3Normalize(faceNormal, faceNormal);
            for (int k = 0; k < 3; ++k)
                n[corner[k]] = n[corner[k]] + faceNormal;
        }
        for (int v = 0; v < vertexCounts[part]; ++v)
            Vector3Normalize(n[v], n[v]);
    }
}
