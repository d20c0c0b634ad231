/*
 * Turns projections until a marked edge lies level, moves selected projections to the UV origin,
 * and wraps selected projections around the 3D view's cylinder. ForEachShownUvObject picks the
 * objects and clears their vertex marks once, then the edit walks the triangle ranges of the
 * projections. Rotation and reset take an undo snapshot before they write, and rotation reads its
 * starting UVs from the record's last snapshot where that covers the vertex. Cylinder mapping
 * depends on cylinderMapped: the first run records the old UV bounds of the selected projections,
 * later runs fit the result into those bounds again.
 */
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ProjectionVertices.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/UvActions.h"
#include "editor/view3d/View3DWindow.h"
#include "foundation/ClosestPoints.h"
#include "foundation/Matrix4.h"
#include "foundation/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kFullTurn = 6.2831855f;
// In whole turns of the texture: a triangle with u 0.05, 0.90 and 0.95 counts as crossing the
// seam, one with 0.1, 0.5 and 0.85 does not.
constexpr float kSeamJump = 0.8f;

bool IsUnmapped(const float* uv)
{
    return IsUnmappedUv(uv[0], uv[1]);
}

// The first two distinct vertices of marked corners in corner order; a
// count of 3 means more than two. A vertex marked in several triangles
// counts once.
int CollectMarkedVertices(const SceneObject& record, TriangleRange range, int vertices[2])
{
    int count = 0;
    for (int t = range.first; t < range.end; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int vertex = record.triangles[3 * t + k];
            if (!record.faces[t].cornerMarks[k] || vertex >= record.vertexCount)
                continue;
            // Searches just the entries filled so far, so the array needs no initial values from
            // the caller.
            if (std::find(vertices, vertices + count, vertex) != vertices + count)
                continue;
            if (count == 2)
                return 3;
            vertices[count++] = vertex;
        }
    }
    return count;
}

bool HasUvArrays(const SceneObject& record)
{
    return record.uvs && record.triangles && record.faces && record.vertexMarks;
}

void MoveTowards(float& value, float one, float other)
{
    value += one > value && other > value ? 1.0f : -1.0f;
}

// One corner of the triangle whose coordinate lies more than the seam jump
// from both others moves by a whole texture towards them; the first such
// corner in corner order, when there is one.
void MendSeam(float& a, float& b, float& c)
{
    const bool nearAB = std::fabs(a - b) <= kSeamJump;
    const bool nearBC = std::fabs(b - c) <= kSeamJump;
    const bool nearCA = std::fabs(c - a) <= kSeamJump;
    if (!nearAB && !nearCA)
        MoveTowards(a, b, c);
    else if (!nearBC && !nearAB)
        MoveTowards(b, c, a);
    else if (!nearCA && !nearBC)
        MoveTowards(c, a, b);
}

// Calls edit(record) for every shown object with UV arrays, its vertex marks cleared.
template <typename Edit> void ForEachShownUvObject(Edit edit)
{
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& record = SceneObjectTable.records[i];
        if (!CTextureWindow::IsObjectShown(&record) || !HasUvArrays(record) || !record.positions)
            continue;
        ClearVertexMarks(record);
        edit(record);
    }
}

// The three points and the axis are already rotated into the space of the vertex positions, so
// they are computed once for a whole mapping run.
struct Cylinder {
    Vector3 top, bottom, xReference, zReference;
    Vector3 axis; // unit, from top to bottom
};

// Places top and bottom 100 units either side of the view's offset along y, then turns them by the
// three view angles. The distance fixes where v starts but not its final scale, because v is
// normalised per projection afterwards.
Cylinder ViewCylinder()
{
    const C3DViewWindow& view = g_3dViewWindow;
    Quaternion qa, qb, qc;
    qa.SetRotationAxis({-1, 0, 0}, view.cylinderAngles[0]);
    qb.SetRotationAxis({0, 1, 0}, view.cylinderAngles[1]);
    qc.SetRotationAxis({0, 1, 0}, view.cylinderAngles[2]);
    const Matrix4 rotation = qb.Multiply(qa).Multiply(qc).GetMatrix();
    const Vector3& c = view.cylinderOffset;
    Cylinder cylinder;
    Matrix4TransformVector(rotation, c + Vector3{0, 100, 0}, cylinder.top);
    Matrix4TransformVector(rotation, c - Vector3{0, 100, 0}, cylinder.bottom);
    Matrix4TransformVector(rotation, c + Vector3{1, 0, 0}, cylinder.xReference);
    Matrix4TransformVector(rotation, c + Vector3{0, 0, 1}, cylinder.zReference);
    Vector3Normalize(cylinder.axis, cylinder.bottom - cylinder.top);
    return cylinder;
}

// Cylinder coordinates: u around the axis from the z reference, v the distance from the top.
void CylinderUv(const Cylinder& cylinder, const Vector3& position, float* uv)
{
    const Vector3 onAxis = ClosestPointOnUnitLine(cylinder.top, cylinder.axis, position);
    Vector3 radial;
    Vector3Normalize(radial, position - onAxis);
    // Rounding can push the dot product slightly past 1 or -1, where acos gives no number, hence
    // the clamp. The result covers half a turn, 0 to 0.5.
    const float angle = std::acos(std::clamp(Vec3Dot(radial, cylinder.zReference), -1.0f, 1.0f)) / kFullTurn;
    // The x reference tells the two halves apart. A dot product of 0 with z gives 0.25, which
    // stays 0.25 on the negative x side and becomes 0.75 on the other.
    uv[0] = Vec3Dot(radial, cylinder.xReference) >= 0 ? 1.0f - angle : angle;
    uv[1] = Vec3Length(onAxis - cylinder.top);
}

// Works in passes over one projection: raw cylinder coordinates, v stretched to 0 to 1, seams
// mended, then the fit into cylinderRect. With `measure` false the rectangle stored by an earlier
// run is used unchanged.
void MapProjectionOnCylinder(SceneObject& record, ProjectionRecord& projection, const Cylinder& cylinder,
                             bool measure)
{
    const TriangleRange range = TrianglesOf(record, projection);
    float* rect = projection.cylinderRect;
    bool measured = false;
    if (measure)
        rect[0] = rect[1] = 1e30f, rect[2] = rect[3] = -1e30f;
    float lowV = 1e30f, highV = -1e30f;
    std::vector<int> vertices;
    ForEachVertexOnce(record, range, [&](int v) {
        vertices.push_back(v);
        float* uv = record.uvs + 2 * v;
        // The old UVs must be read here, before CylinderUv overwrites them below. Unmapped
        // vertices would distort the bounds and are left out.
        if (measure && !IsUnmapped(uv)) {
            rect[0] = std::min(rect[0], uv[0]), rect[1] = std::min(rect[1], uv[1]);
            rect[2] = std::max(rect[2], uv[0]), rect[3] = std::max(rect[3], uv[1]);
            measured = true;
        }
        const float* p = record.positions + 3 * v;
        CylinderUv(cylinder, {p[0], p[1], p[2]}, uv);
        lowV = std::min(lowV, uv[1]);
        highV = std::max(highV, uv[1]);
    });
    // With no mapped vertex to measure, the projection fills the unit square.
    if (measure && !measured)
        rect[0] = rect[1] = 0, rect[2] = rect[3] = 1;
    const float spread = highV - lowV;
    for (int v : vertices) {
        float& value = record.uvs[2 * v + 1];
        // A projection whose vertices share one distance from the top has no spread to divide by
        // and gets v 0.
        value = spread != 0 ? (value - lowV) / spread : 0.0f;
    }
    // Has to run before the fit, since the seam jump is measured in whole turns and not in the
    // rectangle's scale. Vertices are changed in place, so a later triangle sees what an earlier
    // one moved.
    for (int t = range.first; t < range.end; ++t) {
        const std::uint16_t* corner = record.triangles + 3 * t;
        if (corner[0] >= record.vertexCount || corner[1] >= record.vertexCount || corner[2] >= record.vertexCount)
            continue;
        for (int axis = 0; axis < 2; ++axis)
            MendSeam(record.uvs[2 * corner[0] + axis], record.uvs[2 * corner[1] + axis],
                     record.uvs[2 * corner[2] + axis]);
    }
    // With a rectangle from 0.25 to 0.75, u 0.5 stays 0.5, while a mended 1.05 lands at 0.775,
    // beyond the old bounds.
    for (int v : vertices) {
        float* uv = record.uvs + 2 * v;
        uv[0] = std::fabs(rect[2] - rect[0]) * uv[0] + rect[0];
        uv[1] = std::fabs(rect[3] - rect[1]) * uv[1] + rect[1];
    }
}

} // namespace

// Turns a projection with exactly two marked vertices about the first of them, so that the second
// ends at the same v and a greater u. Projections with fewer or more marked vertices stay as they
// are.
void CTextureWindow::RotateBySelectedEdge()
{
    if (!HasCurrentMaterial() || g_currentMaterial->currentTextureSlot == kMapReflection)
        return;
    TakeUndoSnapshot();
    const CSize size = g_currentMaterial->currentImage->GetSize();
    const float width = static_cast<float>(size.cx), height = static_cast<float>(size.cy);
    ForEachShownUvObject([&](SceneObject& record) {
        for (int p = 0; p < record.projectionCount; ++p) {
            const TriangleRange range = TrianglesOf(record, record.projections[p]);
            int ends[2];
            if (CollectMarkedVertices(record, range, ends) != 2)
                continue;
            // Copies of the ends, because the visit below rewrites these same UVs while the pivot
            // must stay fixed.
            const float ua = record.uvs[2 * ends[0]], va = record.uvs[2 * ends[0] + 1];
            const float ub = record.uvs[2 * ends[1]], vb = record.uvs[2 * ends[1] + 1];
            // The angle is taken in pixels, as a turn in UV units would skew the shape on an image
            // that is not square. On a 256 by 128 image, an edge from (0, 0) to (0.25, 0.5) spans
            // 64 by 64 pixels and gives 45 degrees.
            const float angle = ua == ub && va == vb ? 0.0f : std::atan2((vb - va) * height, (ub - ua) * width);
            const float cosine = std::cos(angle), sine = std::sin(angle);
            VisitUnmarkedVertices(record, range, [&](int v) {
                float* uv = record.uvs + 2 * v;
                // A vertex the snapshot does not cover starts from its current UV.
                const bool fromSnapshot = record.lastUvSnapshot && v < record.lastUvSnapshotVertices;
                const float* before = fromSnapshot ? record.lastUvSnapshot + 2 * v : uv;
                // Both differences are computed before either coordinate is written, since
                // `before` may point at `uv` itself.
                const float du = (before[0] - ua) * width, dv = (before[1] - va) * height;
                uv[0] = (du * cosine + dv * sine) / width + ua;
                uv[1] = (dv * cosine - du * sine) / height + va;
                if (alignToPixel)
                    AlignToPixel(uv, size.cx, size.cy);
            });
        }
    });
    Invalidate(FALSE);
    g_projectionWindow.Invalidate(FALSE);
}

// Shifts a selected projection so that the vertex of its first triangle's first corner lands on UV
// (0, 0). An empty projection, or one whose first index is out of range, is skipped.
void CTextureWindow::ResetProjectionPosition()
{
    TakeUndoSnapshot();
    ForEachShownUvObject([&](SceneObject& record) {
        for (int p = 0; p < record.projectionCount; ++p) {
            const ProjectionRecord& projection = record.projections[p];
            const TriangleRange range = TrianglesOf(record, projection);
            if (!(projection.flags & kProjectionSelected) || range.Empty())
                continue;
            const int first = record.triangles[3 * range.first];
            if (first >= record.vertexCount)
                continue;
            // Copied first, because the reference vertex itself becomes 0 during the visit and
            // would stop the others from moving.
            const float referenceU = record.uvs[2 * first], referenceV = record.uvs[2 * first + 1];
            VisitUnmarkedVertices(record, range, [&](int v) {
                record.uvs[2 * v] -= referenceU;
                record.uvs[2 * v + 1] -= referenceV;
            });
        }
    });
    Invalidate(TRUE);
}

void CTextureWindow::ApplyCylinderMapping()
{
    const Cylinder cylinder = ViewCylinder();
    ForEachShownUvObject([&](SceneObject& record) {
        for (int p = 0; p < record.projectionCount; ++p) {
            ProjectionRecord& projection = record.projections[p];
            if (projection.flags & kProjectionSelected)
                MapProjectionOnCylinder(record, projection, cylinder, !cylinderMapped);
        }
    });
    Invalidate(TRUE);
    // Set after the loop, so every selected projection is measured in the first run. Measuring
    // again later would take the cylinder's own result for the original bounds.
    cylinderMapped = 1;
}
