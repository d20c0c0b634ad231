/*
 * Finds the triangle under the mouse, marks it and moves the view's target to the centre of the
 * selection. PickFaceAt stores the point, and PickFace sends a ray from the camera through it,
 * keeps the nearest hit and updates that triangle's corner marks. CenterOnSelection then sets
 * target and renders a frame. With an animation loaded the ray meets the deformed positions of the
 * last frame, so picking depends on a frame having been drawn.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/view3d/View3DWindow.h"
#include "editor/view3d/ViewCalls.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/RayTests.h"
#include "foundation/Triangle.h"
#include "render/Mesh.h"
#include "render/ViewFrustum.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kTexturedObjectFlag = 4;
// Starting value for the nearest hit. It also limits the reach, since a hit with a larger t is
// ignored.
constexpr float kNoHit = 123456.0f;

// Two sets of flags are consulted: the record's own objectFlags in both modes, and the mesh's
// flags as well when texturedOnly is set.
bool IsPickable(const SceneObject& object, const Mesh& mesh, bool texturedOnly)
{
    if ((object.flags & kSceneHeaderRow) || !(object.objectFlags & kTexturedObjectFlag))
        return false;
    if (!texturedOnly)
        return true;
    const int index = object.meshObjectIndex;
    // The range test comes first so that GetObjectFlags is not called with an index outside the
    // mesh.
    return index >= 0 && index < mesh.GetObjectCount() && (mesh.GetObjectFlags(index) & kTexturedObjectFlag);
}

} // namespace

// Returns world-space positions, or null when the object has none. Without an animation they sit
// in pickPositions_, which the next object overwrites, so the caller must finish with one object
// before asking for another.
const Vector3* C3DViewWindow::PickPositions(const SceneObject& object, const Matrix4& world)
{
    const int count = object.vertexCount;
    if (g_editorCore.animationLoaded) {
        // the deformed corners of the last frame, already in world space
        return GetDeformedPositions(object.meshObjectIndex, count);
    }
    if (!object.positions)
        return nullptr;
    pickPositions_.resize(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) {
        const float* p = object.positions + 3 * v;
        Matrix4TransformPoint(world, {p[0], p[1], p[2]}, pickPositions_[static_cast<std::size_t>(v)]);
    }
    return pickPositions_.data();
}

void C3DViewWindow::PickFace(const Matrix4& world)
{
    CRect client;
    GetClientRect(&client);
    Camera* camera = renderer ? renderer->GetCamera() : nullptr;
    Mesh* mesh = g_editorCore.mesh;
    // An empty client area would make the divisions by width and height below fail.
    if (client.Width() <= 0 || client.Height() <= 0 || !camera || !mesh)
        return;
    const float width = static_cast<float>(client.Width()), height = static_cast<float>(client.Height());
    Vector3 corner, across, up;
    rdGetNearPlaneRect(&corner, &across, &up);
    const Vector3 eye = camera->position;
    // Maps the pixel onto the near plane. Client y runs downwards and up runs upwards, hence the
    // subtraction: in a 400 by 400 window the point (100, 100) lies a quarter across and three
    // quarters up.
    const Vector3 through = corner + (static_cast<float>(pickPoint.x) / width) * across +
                            ((height - static_cast<float>(pickPoint.y)) / height) * up;
    Vector3 direction;
    Vector3Normalize(direction, through - eye);

    // A miss leaves all three at -1, which PickFaceAt tests after the call.
    pickedObject = pickedProjection = pickedTriangle = -1;
    float best = kNoHit;
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& object = SceneObjectTable.records[i];
        if (!IsPickable(object, *mesh, texturedObjectsOnly != 0) || !object.triangles || !object.projections)
            continue;
        const Vector3* positions = PickPositions(object, world);
        if (!positions)
            continue;
        for (int j = 0; j < object.projectionCount; ++j) {
            const ProjectionRecord& projection = object.projections[j];
            if (selectedProjectionsOnly && !(projection.flags & kProjectionSelected))
                continue;
            for (int k = 0; k < static_cast<int>(projection.triangleCount); ++k) {
                const int triangle = projection.firstTriangle + k;
                // Triangle numbers rise within a projection, so the remaining ones are out of
                // range too.
                if (triangle >= object.faceCount)
                    break;
                const std::uint16_t* corners = object.triangles + 3 * triangle;
                if (corners[0] >= object.vertexCount || corners[1] >= object.vertexCount ||
                    corners[2] >= object.vertexCount)
                    continue;
                const Vector3& a = positions[corners[0]];
                const Vector3& b = positions[corners[1]];
                const Vector3& c = positions[corners[2]];
                Vector3 normal = Vec3Cross(b - a, c - a);
                // A triangle without area has a zero normal, which cannot be normalised.
                if (Vec3Length(normal) != 0.0f)
                    Vector3Normalize(normal, normal);
                Vector3 hit;
                float t = 0.0f;
                // Positive t drops hits behind the eye, and t below best keeps the nearest. On
                // equal distances the first triangle found stays.
                if (IntersectRayPlane(eye, direction, a, normal, hit, t) && t > 0.0f && t < best &&
                    PointInTriangle(a, b, c, normal, hit)) {
                    best = t;
                    pickedObject = i;
                    pickedProjection = j;
                    // Stored relative to the projection. With firstTriangle 40 and k 3 the face is
                    // 43, so firstTriangle is added again when the marks are written.
                    pickedTriangle = k;
                }
            }
        }
    }
    if (pickedObject < 0 || pickedProjection < 0)
        return;
    SceneObject& object = SceneObjectTable.records[pickedObject];
    ProjectionRecord& projection = object.projections[pickedProjection];
    if (IsTextureSelectById())
        projection.flags |= kProjectionSelected;
    // Alt takes the triangle out of the selection
    const std::uint8_t mark = IsAltDown() ? 0 : 1;
    if (object.faces) {
        std::uint8_t* marks = object.faces[projection.firstTriangle + pickedTriangle].cornerMarks;
        marks[0] = marks[1] = marks[2] = mark;
    }
    CenterOnSelection();
}

// Uses worldMatrix as the last RenderFrame left it, so the ray meets the model where it was drawn.
// Passing false for click still marks the face but skips ShowPickedFace, which suits repeated
// calls during a drag.
void C3DViewWindow::PickFaceAt(CPoint point, bool click)
{
    pickPoint = point;
    PickFace(worldMatrix);
    if (click && pickedObject >= 0)
        ShowPickedFace(pickedObject, pickedProjection);
}

// Does two jobs: in object colour mode it rewrites the projections' selection flags to follow the
// selected rows, and in the other modes it averages triangle corners for the new target.
void C3DViewWindow::CenterOnSelection()
{
    Mesh* mesh = g_editorCore.mesh;
    if (!mesh)
        return;
    const bool highlight = (colourMode & kColourModeObject) != 0;
    const int current = GetCurrentObjectRow();
    Vector3 sum{0, 0, 0};
    int triangles = 0;
    if (centreOnObject || centreOnProjections || highlight) {
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            SceneObject& object = SceneObjectTable.records[i];
            if ((object.flags & kSceneHeaderRow) || (centreOnObject && i != current) || !object.projections)
                continue;
            const bool highlighted = (object.flags & kSceneMultiSelected) || i == current;
            for (int j = 0; j < object.projectionCount; ++j) {
                ProjectionRecord& projection = object.projections[j];
                // This test precedes the flag update, so with centreOnProjections set an
                // unselected projection stays unselected even in a highlighted object.
                if (centreOnProjections && !(projection.flags & kProjectionSelected))
                    continue;
                if (highlight) {
                    if (highlighted)
                        projection.flags |= kProjectionSelected;
                    else
                        projection.flags &= static_cast<std::uint16_t>(~kProjectionSelected);
                    // Nothing is summed in object colour mode, so triangles stays 0 and the target
                    // falls back to the centre of the mesh bounds.
                    continue;
                }
                SumTriangleCorners(object, projection, sum, triangles);
            }
        }
    }
    // Each triangle adds three corners, so two triangles give a sum of six points that is scaled
    // by 1/6. The count test avoids a division by zero.
    if ((centreOnObject || centreOnProjections) && triangles > 0)
        target = (1.0f / (3.0f * static_cast<float>(triangles))) * sum;
    else
        target = mesh->GetBoundsCentre();
    RenderFrame();
}

// Adds untransformed positions, because target is in model space and RenderFrame subtracts it
// before turning the model. A corner shared by several triangles counts once for each.
void C3DViewWindow::SumTriangleCorners(const SceneObject& object, const ProjectionRecord& projection, Vector3& sum,
                                       int& triangles)
{
    if (!object.positions || !object.triangles)
        return;
    const int last = std::min<int>(projection.firstTriangle + projection.triangleCount, object.faceCount);
    for (int t = projection.firstTriangle; t < last; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int vertex = object.triangles[3 * t + k];
            if (vertex >= object.vertexCount)
                continue;
            const float* p = object.positions + 3 * vertex;
            sum = sum + Vector3{p[0], p[1], p[2]};
        }
        ++triangles;
    }
}
