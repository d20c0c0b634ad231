#pragma once
#include "platform/mfc/Geometry.h"
#include "platform/win32/WinTypes.h"

class AnimationManager;
class C3DViewWindow;
class KeyframeAnimation;
class Mesh;
class SceneRenderer;
struct Matrix4;
struct Vector3;

// The 3D view's calls into the other tool windows and into the engine's
// animation, particles and beams, kept here in one place. Each goes to the
// window's global object; one whose window is not created yet answers with
// its defaults (an unchecked box, no selection).

bool IsFunctionWindowChecked(int id);
void SetFunctionWindowCheck(int id, bool on);
void SetFunctionWindowNumber(int id, unsigned value);
void ShowFunctionWindowCursorInfo();
void ShowFunctionWindowAnimationTime();

// The particle emitter dialog's live particle count.
void ShowLiveParticleCount();

// The texture window.
void PassArrowKeyToTextureWindow(UINT key, UINT repeat, UINT flags);
void TakeTextureUndoSnapshot();
void ApplyTextureCylinderMapping();
// Minimum x, y, z and maximum x, y, z of the selected faces of the shown projections.
void GetTextureSelectionBounds3D(float bounds[6]);

// Picking in the view: the deformed corners of a mesh object at the
// records' level (null when its vertex count is not the given one), the
// texture window's "Select by ID", Alt held now, the objects window's
// current row, and showing a clicked pick in the tool windows.
const Vector3* GetDeformedPositions(int meshObject, int vertexCount);
bool IsTextureSelectById();
bool IsAltDown();
int GetCurrentObjectRow();
void ShowPickedFace(int object, int projection);

// The remapping of the selected projections by the editor core's pixels per metre.
void RemapByPixelsPerMeter();

// The emitter window's selected attachment row and emitter; -1 when none.
void GetSelectedEmitter(int& row, int& emitter);

// The animated object.
bool AnimationHasContent(AnimationManager* manager);
void ReleaseAnimation(AnimationManager* manager);
void InitSingleAnimation(AnimationManager* manager, KeyframeAnimation* clip, Mesh* mesh);
void UpdateAnimation(AnimationManager* manager, float time, const Matrix4& world);
// The world position of the named object at the current time; false when absent.
bool FindAnimatedObjectPosition(AnimationManager* manager, const char* name, Vector3& position);
void ResetDeformedVertices();
void DrawAnimatedObject(SceneRenderer& renderer, AnimationManager* manager, const int* lod);
// Installs the view's overlay and its two view settings into the scene
// renderer; removing them does nothing when another view holds them.
void InstallOverlayHooks(C3DViewWindow& view);
void RemoveOverlayHooks(const C3DViewWindow& view);

// Particles and beams.
void DrawSceneParticles(SceneRenderer& renderer);
void AdvanceBeams(float elapsed);
