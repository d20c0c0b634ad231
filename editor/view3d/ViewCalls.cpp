/*
 * Passes the 3D view's requests on to the global tool windows and to the animation, particle and
 * beam code. The functions that take an animation manager accept null and then do nothing or
 * return false. Control also runs the other way: the overlay hooks let the scene renderer call
 * back into one registered view. That view's pointer is the only state kept here, so a view must
 * be removed before it is destroyed.
 */
#include "editor/view3d/ViewCalls.h"

#include "editor/app/EditorCore.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/animation/AnimationManager.h"
#include "effects/animation/DeformedVertexCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/particles/BeamEffect.h"
#include "effects/scene/ObjectOverlay.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/Matrix4.h"
#include "platform/mfc/KeyState.h"
#include "platform/mfc/VirtualKeys.h"
#include "render/Mesh.h"

#include <string>

bool IsFunctionWindowChecked(int id)
{
    return g_functionWindow.IsDlgButtonChecked(id) == BST_CHECKED;
}

void SetFunctionWindowCheck(int id, bool on)
{
    g_functionWindow.CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
}

void SetFunctionWindowNumber(int id, unsigned value)
{
    // FALSE shows the value as unsigned, so a large count never appears negative.
    g_functionWindow.SetDlgItemInt(id, value, FALSE);
}

void ShowFunctionWindowCursorInfo()
{
    g_functionWindow.UpdateCursorInfo();
}

void ShowFunctionWindowAnimationTime()
{
    g_functionWindow.UpdateAnimationTime();
}

void ShowLiveParticleCount()
{
    g_advancedEmitDlg.ShowParticleCount();
}

void PassArrowKeyToTextureWindow(UINT key, UINT repeat, UINT flags)
{
    g_textureWindow.OnKeyDown(key, repeat, flags);
}

void TakeTextureUndoSnapshot()
{
    g_textureWindow.TakeUndoSnapshot();
}

void ApplyTextureCylinderMapping()
{
    g_textureWindow.ApplyCylinderMapping();
}

void GetTextureSelectionBounds3D(float bounds[6])
{
    Vector3 minimum, maximum;
    g_textureWindow.GetSelectionBounds3D(minimum, maximum);
    const float values[6] = {minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z};
    for (int i = 0; i < 6; ++i)
        bounds[i] = values[i];
}

const Vector3* GetDeformedPositions(int meshObject, int vertexCount)
{
    const EditorCore& core = g_editorCore;
    Mesh* mesh = core.mesh;
    if (!core.animationManager || !mesh || meshObject < 0 || meshObject >= mesh->GetObjectCount())
        return nullptr;
    const int level = core.currentLevelOfDetail;
    // Callers index the result with their own vertex count, so a level whose count differs is
    // refused rather than read out of step.
    if (mesh->GetVertexCount(level, meshObject) != vertexCount)
        return nullptr;
    Vector3* positions = nullptr;
    // Only positions are requested, so the other outputs are null. The pointer comes straight from
    // the shared cache, without a copy, and stays null if the cache sets nothing.
    GetDeformedVertexCache().GetObjectVertices(*core.animationManager, 0, meshObject, level, kRequestPositions,
                                               &positions, nullptr, nullptr, nullptr);
    return positions;
}

bool IsTextureSelectById()
{
    return g_textureWindow.selectById != 0;
}

bool IsAltDown()
{
    // The top bit means the key is down now and makes the SHORT negative. The low bit alone gives
    // 1, which doesn't count as held.
    return GetAsyncKeyState(VK_MENU) < 0;
}

int GetCurrentObjectRow()
{
    return g_objectWindow.currentRow;
}

void ShowPickedFace(int object, int projection)
{
    g_objectWindow.SelectObject(object);
    g_editorCore.SelectCurrentObject();
    g_projectionWindow.EnsureVisible(projection);
    // Repaints without erasing the background first.
    g_textureWindow.Invalidate(FALSE);
}

void RemapByPixelsPerMeter()
{
    g_editorCore.ApplyPixelsPerMeter();
}

void GetSelectedEmitter(int& row, int& emitter)
{
    row = g_emitterWindow.selectedSystem;
    emitter = g_emitterWindow.selectedEmitter;
}

bool AnimationHasContent(AnimationManager* manager)
{
    return manager && manager->HasContent();
}

void ReleaseAnimation(AnimationManager* manager)
{
    // Empties the manager but doesn't delete it; the object stays with its owner.
    if (manager)
        manager->ReleaseAll();
}

void InitSingleAnimation(AnimationManager* manager, KeyframeAnimation* clip, Mesh* mesh)
{
    // the manager builds its nodes from both
    if (manager && clip && mesh)
        manager->InitSingle(0.0f, 0, clip, mesh);
}

void UpdateAnimation(AnimationManager* manager, float time, const Matrix4& world)
{
    if (!manager)
        return;
    // The animation is brought to this time first, then the particles to the same time.
    manager->Update(time, world, 0);
    manager->UpdateParticles(time, 0.0f);
}

// Looks the name up as a clip and object index, then reads the translation from that object's
// matrix. On false, position keeps its old value.
bool FindAnimatedObjectPosition(AnimationManager* manager, const char* name, Vector3& position)
{
    int clip = -1, object = -1;
    if (!manager || !manager->FindObject(name, clip, object))
        return false;
    // The node is computed before its matrix is fetched, so that the matrix belongs to the current
    // pose.
    manager->ComputeObjectNode(clip, object, 0);
    const Matrix4* matrix = manager->GetObjectMatrix(clip, object);
    if (!matrix)
        return false;
    // Elements 12 to 14 hold the translation: 5, 0, 2 there give the position {5, 0, 2}.
    position = {(*matrix)[12], (*matrix)[13], (*matrix)[14]};
    return true;
}

void ResetDeformedVertices()
{
    GetDeformedVertexCache().Reset();
}

void DrawAnimatedObject(SceneRenderer& renderer, AnimationManager* manager, const int* lod)
{
    if (manager)
        renderer.DrawAnimatedObject(*manager, lod);
}

namespace {

// The view whose overlay the renderer draws over animated parts.
C3DViewWindow* g_overlayView = nullptr;

// The hook is a plain function without an object, so the view is found through the global pointer.
void DrawViewOverlay(const Matrix4* objectMatrix, int mode, int objectIndex)
{
    if (g_overlayView)
        g_overlayView->DrawObjectOverlay(objectMatrix, mode, objectIndex);
}

} // namespace

// The hooks take the addresses of the view's two settings, not their values, so later changes
// reach the renderer without installing again. Installing a second view replaces the first.
void InstallOverlayHooks(C3DViewWindow& view)
{
    g_overlayView = &view;
    SetObjectOverlayHooks({DrawViewOverlay, &view.wireframeOn, &view.colourMode});
}

void RemoveOverlayHooks(const C3DViewWindow& view)
{
    // A view that has been replaced must not clear the hooks of the one now installed.
    if (g_overlayView != &view)
        return;
    g_overlayView = nullptr;
    SetObjectOverlayHooks({});
}

void DrawSceneParticles(SceneRenderer& renderer)
{
    renderer.DrawParticles();
}

void AdvanceBeams(float elapsed)
{
    UpdateBeams(elapsed);
}
