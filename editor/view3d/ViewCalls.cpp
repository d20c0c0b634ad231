#include "editor/view3d/ViewCalls.h"

#include "editor/view3d/FunctionWindow.h"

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
    g_functionWindow.SetDlgItemInt(id, value, FALSE);
}

// The functions window's read-outs arrive with that window.
void UpdateFunctionWindowCursorInfo() {}
void ShowFunctionWindowAnimationTime() {}

// The live count arrives with the particle emitter dialog.
void ShowLiveParticleCount() {}

// The texture window's key handling, undo, cylinder mapping and selection
// bounds arrive with that window.
void PassArrowKeyToTextureWindow(UINT, UINT, UINT) {}
void TakeTextureUndoSnapshot() {}
void ApplyTextureCylinderMapping() {}

void GetTextureSelectionBounds3D(float bounds[6])
{
    for (int i = 0; i < 6; ++i)
        bounds[i] = 0.0f;
}

// Face picking arrives with the picking of the view.
void PickFaceAt(CPoint) {}

// The selection arrives with the emitter window.
void GetSelectedEmitter(int& row, int& emitter)
{
    row = -1;
    emitter = -1;
}

// The animated object arrives with the animation engine; until then the
// editor core holds none.
bool AnimationHasContent(AnimationManager*)
{
    return false;
}
void ReleaseAnimation(AnimationManager*) {}
void InitSingleAnimation(AnimationManager*, KeyframeAnimation*, Mesh*) {}
void UpdateAnimation(AnimationManager*, float, const Matrix4&) {}
bool FindAnimatedObjectPosition(AnimationManager*, const char*, Vector3&)
{
    return false;
}
void ResetDeformedVertices() {}
void DrawAnimatedObject(SceneRenderer&, AnimationManager*, const int*) {}
void InstallOverlayHooks() {}

// Particle drawing and beams arrive with the beam effect.
void DrawSceneParticles(SceneRenderer&) {}
void AdvanceBeams(float) {}
