/*
 * Gives projections new UVs by flattening their vertices onto a plane, then scaling and moving the
 * result to where the old UVs were. RemapSelected uses one normal and up for every selected
 * projection, while RemapAutomatic detects a pair for each; both take an undo snapshot first and
 * end in RemapProjection. That calls Project twice, first to measure the flat extent and then to
 * write the UVs. Shared vertices are visited once per pass through the object's vertex marks, so
 * these passes must not be nested on one object.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ProjectionRemap.h"
#include "editor/uv/ProjectionVertices.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "foundation/Vector3.h"

#include <cfloat>
#include <utility>

namespace {

// The plane's axes: X = -(normal x up) and Y = X x normal, both normalised.
// False when either has zero length (a zero normal, or one along up).
bool ProjectionAxes(const float normal[3], const float up[3], Vector3& x, Vector3& y)
{
    // For normal (0,0,1) and up (0,1,0), X is (1,0,0) and Y is (0,-1,0), so V grows against the up
    // vector. X must be finished first, as Y is built from it.
    const Vector3 n{normal[0], normal[1], normal[2]}, u{up[0], up[1], up[2]};
    Vector3Normalize(x, Vec3Cross(n, u));
    x = -x;
    Vector3Normalize(y, Vec3Cross(x, n));
    return Vec3Dot(x, x) > 0 && Vec3Dot(y, y) > 0;
}

// The size of the record's material's current texture, else the current material's.
bool RecordTextureSize(const SceneObject& record, int& width, int& height)
{
    const CBitmap* image = record.material && record.material->currentImage ? record.material->currentImage
                                                                            : g_currentMaterial->currentImage;
    const CSize size = image->GetSize();
    width = size.cx;
    height = size.cy;
    return width > 0 && height > 0;
}

// A scale that is 0 where its extent is 0.
float Ratio(float value, float extent)
{
    return extent != 0 ? value / extent : 0.0f;
}

} // namespace

void AddToProjectionUvs(SceneObject& record, const ProjectionRecord& projection, float du, float dv)
{
    // Triangles share vertices, so a plain loop over the corners would shift a shared UV several
    // times.
    ForEachVertexOnce(record, TrianglesOf(record, projection), [&](int v) {
        record.uvs[2 * v] += du;
        record.uvs[2 * v + 1] += dv;
    });
}

bool HasProjectionAxes(const float normal[3], const float up[3])
{
    Vector3 x, y;
    return ProjectionAxes(normal, up, x, y);
}

// With mode 0 only the extents are measured; mode 1 also writes the UVs. scale[0] and scale[1] are
// inputs that matter in mode 1, and scale[2] and scale[3] return the flat width and height. An
// early return leaves all four as they were.
int EditorCore::Project(int object, int projection, const float normal[3], const float up[3], float scale[4],
                        int mode)
{
    SceneObject& record = SceneObjectTable.records[object];
    const TriangleRange range = TrianglesOf(record, record.projections[projection]);
    Vector3 x, y;
    if (range.Empty() || !record.positions || !ProjectionAxes(normal, up, x, y))
        return 0;
    // The axes and the normal stand in the columns and the last row moves nothing, so a point's
    // first two results are its distances along X and Y.
    const float matrix[16] = {x.x, y.x, normal[0], 0, x.y, y.y, normal[1], 0, x.z, y.z, normal[2], 0, 0, 0, 0, 1};
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    bool any = false;
    auto visit = [&](int v) {
        float plane[3];
        TransformPoint(record.positions + 3 * v, plane, matrix);
        minX = std::min(minX, plane[0]);
        maxX = std::max(maxX, plane[0]);
        minY = std::min(minY, plane[1]);
        maxY = std::max(maxY, plane[1]);
        any = true;
        if (mode == 1) {
            record.uvs[2 * v] = plane[0];
            record.uvs[2 * v + 1] = plane[1];
        }
    };
    ForEachVertexOnce(record, range, visit);
    if (!any)
        return 0;
    // A second pass is needed because the minimum is known only after every vertex was seen. It
    // moves the lowest corner to 0 and applies the scale.
    if (mode == 1) {
        ForEachVertexOnce(record, range, [&](int v) {
            record.uvs[2 * v] = (record.uvs[2 * v] - minX) * scale[0];
            record.uvs[2 * v + 1] = (record.uvs[2 * v + 1] - minY) * scale[1];
        });
    }
    scale[2] = maxX - minX;
    scale[3] = maxY - minY;
    return 0;
}

void EditorCore::RemapProjection(int object, int projection, const float normal[3], const float up[3])
{
    if (!HasProjectionAxes(normal, up))
        return;
    SceneObject& record = SceneObjectTable.records[object];
    ProjectionRecord& p = record.projections[projection];
    int pw = 0, ph = 0;
    float mu = 0, mv = 0;
    // The old box must be read before Project overwrites the UVs.
    MeasureProjectionUv(object, projection, &pw, &ph, &mu, &mv);
    float scale[4] = {1, 1, 0, 0};
    Project(object, projection, normal, up, scale, 0);
    const float ex = scale[2], ey = scale[3];
    // When the old box is wide and the new shape tall, or the reverse, the sides trade places.
    // With 64 x 32 texels and a flat extent of 1 x 4, the target becomes 32 x 64.
    if ((pw > ph && ex < ey) || (pw < ph && ex > ey))
        std::swap(pw, ph);
    int width = 0, height = 0;
    // The material test comes first because RecordTextureSize may fall back to g_currentMaterial
    // without testing it. The scale makes the new UV extent equal the texel size over the texture
    // size: 64 texels on 128 with a flat width of 2 gives 0.25, and 2 x 0.25 = 0.5.
    if (HasCurrentMaterial() && RecordTextureSize(record, width, height)) {
        scale[0] = Ratio(static_cast<float>(pw), static_cast<float>(width) * ex);
        scale[1] = Ratio(static_cast<float>(ph), static_cast<float>(height) * ey);
    } else {
        // Without a texture the longer side becomes 1 and the proportions stay: 4 x 2 gets scale
        // 0.25 and covers 1 x 0.5.
        const float longer = std::max(ex, ey);
        scale[0] = scale[1] = longer != 0 ? 1.0f / longer : 1.0f;
    }
    std::copy(normal, normal + 3, p.normal);
    std::copy(up, up + 3, p.up);
    p.flags |= kProjectionVectorsSet;
    Project(object, projection, normal, up, scale, 1);
    // Project left the lowest corner at 0, so adding the old minimum puts the projection back in
    // its former place.
    AddToProjectionUvs(record, p, mu, mv);
    p.flags |= kProjectionMapped;
}

void EditorCore::RemapSelected(Vector3 normal, Vector3 up)
{
    // Taken before the loop, while the old UVs are still there.
    g_textureWindow.TakeUndoSnapshot();
    const float n[3] = {normal.x, normal.y, normal.z}, u[3] = {up.x, up.y, up.z};
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& record = SceneObjectTable.records[i];
        // Selected projections of objects that are not shown keep their UVs.
        if (!CTextureWindow::IsObjectShown(&record))
            continue;
        for (int p = 0; p < record.projectionCount; ++p)
            if (record.projections[p].flags & kProjectionSelected)
                RemapProjection(i, p, n, u);
    }
    g_projectionWindow.Invalidate(TRUE);
    g_textureWindow.Invalidate(FALSE);
}

void EditorCore::RemapAutomatic()
{
    g_textureWindow.TakeUndoSnapshot();
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& record = SceneObjectTable.records[i];
        if (!CTextureWindow::IsObjectShown(&record))
            continue;
        for (int p = 0; p < record.projectionCount; ++p) {
            const ProjectionRecord& projection = record.projections[p];
            if (!(projection.flags & kProjectionSelected))
                continue;
            // The clipped range keeps DetectVectors inside the face array. All its triangles
            // count, so the projection gets one averaged direction.
            const TriangleRange range = TrianglesOf(record, projection);
            float normal[3], up[3];
            DetectVectors(i, record.triangles + 3 * range.first, range.Count(), normal, up);
            RemapProjection(i, p, normal, up);
        }
    }
    g_projectionWindow.Invalidate(FALSE);
    g_textureWindow.Invalidate(FALSE);
}
