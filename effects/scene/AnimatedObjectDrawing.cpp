/*
 * Draws the textured objects of an animated instance one at a time through the renderer's ordinary
 * draw list, followed by optional debug overlays. For each mesh it widens a running box, tests
 * that box for culling, then fills a single shared batch with an object's deformed vertices and
 * renders it before moving to the next object. The overlay hooks are one process-wide set,
 * installed from outside and consulted after each object.
 */
#include "effects/animation/AnimationManager.h"
#include "effects/animation/DeformedVertexCache.h"
#include "effects/scene/ObjectOverlay.h"
#include "effects/scene/SceneRenderer.h"
#include "render/Mesh.h"

#include <algorithm>

namespace {

constexpr int kAnimatedRecord = 1;
// The box starts inside out, so the first object's box replaces it entirely. This holds for
// coordinates within a million of the origin.
constexpr float kRunningBoxStart = 1000000.0f;

// A function-local static is built on first use, so hooks can be installed even during static
// initialization.
ObjectOverlayHooks& Hooks()
{
    static ObjectOverlayHooks hooks;
    return hooks;
}

void Extend(Vector3& boxMin, Vector3& boxMax, const Vector3& objectMin, const Vector3& objectMax)
{
    boxMin = {std::min(boxMin.x, objectMin.x), std::min(boxMin.y, objectMin.y), std::min(boxMin.z, objectMin.z)};
    boxMax = {std::max(boxMax.x, objectMax.x), std::max(boxMax.y, objectMax.y), std::max(boxMax.z, objectMax.z)};
}

void DrawOverlays(AnimationManager& instance, int meshIndex, int object)
{
    const ObjectOverlayHooks& hooks = Hooks();
    if (!hooks.draw)
        return;
    // Both switches are read through pointers on each call, so flipping one takes effect without
    // installing the hooks again. A null pointer counts as off.
    const bool wireframe = hooks.wireframe && *hooks.wireframe;
    const bool colour = hooks.colourOverlayMode && *hooks.colourOverlayMode != 0;
    if (!wireframe && !colour)
        return;
    const Matrix4* matrix = instance.GetPartMatrix(meshIndex, object, 1);
    if (wireframe)
        hooks.draw(matrix, 0, object);
    if (colour)
        hooks.draw(matrix, 1, object);
}

} // namespace

void SetObjectOverlayHooks(const ObjectOverlayHooks& hooks)
{
    Hooks() = hooks;
}

const ObjectOverlayHooks& GetObjectOverlayHooks()
{
    return Hooks();
}

// The running box is not reset between meshes: a mesh is culled only when
// the box of it and every mesh before it is outside.
void SceneRenderer::DrawAnimatedObject(AnimationManager& instance, const int* lod)
{
    const int level = *lod;
    SetDrawTransforms();
    Vector3 boxMin{kRunningBoxStart, kRunningBoxStart, kRunningBoxStart};
    Vector3 boxMax{-kRunningBoxStart, -kRunningBoxStart, -kRunningBoxStart};
    batchList.clear();
    batchList.push_back(std::make_unique<GeometryBatch>(1));
    GeometryBatch& batch = *batchList[0];
    orderCount = 1;
    DeformedVertexCache& cache = GetDeformedVertexCache();
    for (int k = 0; k < instance.GetMeshCount(); ++k) {
        Mesh& mesh = *instance.GetMesh(k);
        // Bounds come from level 0 whatever level is drawn, so culling does not change with the
        // level of detail.
        for (int o = mesh.GetFirstOfType(mesh.GetBoundsTypeClass()); o >= 0; o = mesh.GetNextOfType(o)) {
            Vector3 objectMin, objectMax;
            cache.GetObjectVertices(instance, k, o, 0, kRequestPositions | kRequestBox, nullptr, nullptr, &objectMin,
                                    &objectMax);
            Extend(boxMin, boxMax, objectMin, objectMax);
        }
        batch.SetBounds(boxMin, boxMax);
        Vector3 corners[8];
        batch.GetBoxCorners(corners);
        // If mesh 0 spans x 0 to 1 and mesh 1 spans 10 to 11, mesh 1 is tested with 0 to 11. A
        // skipped mesh still leaves the box widened for later ones.
        if (IsBoxCulled(corners, 1))
            continue;
        for (int o = mesh.GetFirstOfType(kMeshClassTextured); o >= 0; o = mesh.GetNextOfType(o)) {
            Material* material = mesh.GetObjectMaterial(o);
            // An object without material cannot be lit.
            if ((instance.GetPartMaterialState(k, o) & kHiddenNodeFlag) || !material)
                continue;
            Vector3* positions = nullptr;
            Vector3* normals = nullptr;
            cache.GetObjectVertices(instance, k, o, level, kRequestPositions | kRequestNormals | kRequestNormalize,
                                    &positions, &normals, nullptr, nullptr);
            const int vertexCount = mesh.GetVertexCount(level, o);
            const int faceCount = mesh.Object(level, o).faceCount;
            batch.SetVertexCount(0, vertexCount);
            batch.SetFaceCount(0, faceCount);
            batch.SetFaces(0, mesh.GetFaces(level, o));
            batch.SetTexCoords(0, mesh.GetTexCoords(level, o));
            batch.SetPositions(0, positions);
            batch.SetNormals(0, normals);
            batch.SetMaterial(0, material);
            order[0] = kAnimatedRecord;
            records[kAnimatedRecord] = {&batch, 0, vertexCount, faceCount, material, kLitRecordColour};
            // The batch and record are refilled for the next object, so this one has to be drawn
            // now.
            RenderDrawList();
            DrawOverlays(instance, k, o);
        }
    }
    batchList.clear();
    // The batch was just freed with batchList; without this, GetAnimatedBatch would return a
    // dangling pointer.
    records[kAnimatedRecord].batch = nullptr;
}

// Valid while an object is being drawn, overlay hooks included; null once DrawAnimatedObject
// returns.
const GeometryBatch* SceneRenderer::GetAnimatedBatch() const
{
    return records[kAnimatedRecord].batch;
}
