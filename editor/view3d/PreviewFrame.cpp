/*
 * Renders one preview frame and then moves the effects forward. RenderFrame builds worldMatrix
 * from target and the model angles, and the level choice, both scene paths and the emitters read
 * it afterwards, so it has to be set first. An animated scene also advances the clip time kept in
 * g_editorCore, with lastAnimationTime serving to notice a loop. Particles, beams and sound are
 * stepped after the frame has ended.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"
#include "editor/view3d/ViewCalls.h"
#include "effects/PlaybackClock.h"
#include "effects/particles/EmitterTable.h"
#include "effects/particles/ParticleSystems.h"
#include "effects/scene/SceneRenderer.h"
#include "effects/sound/SoundManager.h"
#include "foundation/Quaternion.h"
#include "render/Mesh.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"
#include "render/TextureTable.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

// The clock time of the previous frame, for the beam step.
float g_previousFrameTime = 0.0f;

Vector3 ToVector(const float v[3])
{
    return {v[0], v[1], v[2]};
}

} // namespace

// Returns without touching the effects when the mesh, the preview or the device is not ready. When
// only BeginSceneFrame fails, drawing is skipped but the effects still advance, so they keep pace
// with the clock.
void C3DViewWindow::RenderFrame()
{
    EditorCore& core = g_editorCore;
    if (!core.meshReady || !previewVisible || !renderer || !renderer->deviceReady)
        return;
    // a lost device or an inactive renderer draws and presents nothing
    if (BeginSceneFrame()) {
        if (core.mesh) {
            Quaternion pitch, yaw;
            pitch.SetRotationAxis({1, 0, 0}, -modelPitch);
            yaw.SetRotationAxis({0, 1, 0}, modelYaw);
            Matrix4 translation;
            // Shifting by -target puts that point at the origin, so the model turns about it
            // rather than about its own origin.
            Matrix4Translation(translation, -target);
            Matrix4Multiply(translation, pitch.Multiply(yaw).GetMatrix(), worldMatrix);
            // Goes first because it covers the whole back buffer and would hide anything drawn
            // earlier.
            DrawBackgroundPicture();
            ChooseLevelOfDetail();
            if (core.animationLoaded)
                DrawAnimatedScene();
            else
                DrawStaticScene();
            // Follows the scene because DrawStaticScene has by then moved the emitters to this
            // frame's positions.
            DrawSceneParticles(*renderer);
        }
        EndSceneFrame();
    }
    AdvanceEffects();
}

// Beginning and ending a frame with nothing between leaves an empty picture. Unlike RenderFrame
// this does not need a loaded mesh.
void C3DViewWindow::ClearPreview()
{
    if (!previewVisible || !renderer || !renderer->deviceReady)
        return;
    if (BeginSceneFrame())
        EndSceneFrame();
}

void C3DViewWindow::DrawBackgroundPicture()
{
    if (!backgroundPictureOn)
        return;
    const std::string path = backgroundFolder + "\\" + backgroundName;
    const TextureHandle picture = rdLoadTexture(path.c_str(), 0, 0, -1);
    if (picture == -1)
        return;
    rdSetTexture(picture, 0);
    // the picture as it is, whatever the previous frame left in the stages
    rdSetColorOp(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetAlphaOp(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
    // Without depth writes the picture cannot hide the model drawn after it. They are switched on
    // again below.
    rdSetZWriteEnable(FALSE);
    if (rdSetVertexFormat(D3DFVF_XYZRHW | D3DFVF_TEX1, -1)) {
        const float w = static_cast<float>(g_renderDevice.backBufferWidth) - 0.5f;
        const float h = static_cast<float>(g_renderDevice.backBufferHeight) - 0.5f;
        // Direct3D 9 places pixel centres at whole coordinates, so the quad is moved by half a
        // pixel to match texels to pixels. A back buffer 800 wide spans -0.5 to 799.5.
        const float corners[4][4] = {{-0.5f, -0.5f, 0, 0}, {w, -0.5f, 1, 0}, {w, h, 1, 1}, {-0.5f, h, 0, 1}};
        rdBeginPrimitive(D3DPT_TRIANGLEFAN, 4);
        for (const auto& c : corners) {
            // The order of the floats must follow the vertex format: x, y, depth and reciprocal w,
            // then the texture coordinates.
            rdEmitFloat2(c[0], c[1]);
            rdEmitFloat2(0.5f, 0.5f); // depth, reciprocal w
            rdEmitFloat2(c[2], c[3]);
        }
        rdEndPrimitive(false);
    }
    rdSetZWriteEnable(TRUE);
}

void C3DViewWindow::ChooseLevelOfDetail()
{
    Camera* camera = renderer->GetCamera();
    if (!autoLevelOfDetail || !camera)
        return;
    // Elements 12 to 14 hold the translation, which is where the model's origin ends up in the
    // world.
    const Vector3 placed{worldMatrix[12], worldMatrix[13], worldMatrix[14]};
    const int level =
        g_editorCore.mesh->SelectLod(camera->position, placed, levelOfDetail, std::numbers::pi_v<float> / 3);
    // The check boxes and the face count are touched only when the level changes, not on each
    // frame.
    if (level == levelOfDetail)
        return;
    levelOfDetail = level;
    SetFunctionWindowCheck(IDC_LEVEL_0, level == 0);
    SetFunctionWindowCheck(IDC_LEVEL_1, level == 1);
    SetFunctionWindowCheck(IDC_LEVEL_2, level == 2);
    ShowFaceCount();
}

// Overlays come after the mesh so that they lie on top of it. The last argument, 0, is a node
// number that DrawObjectOverlay ignores without an animation.
void C3DViewWindow::DrawStaticScene()
{
    renderer->DrawMesh(*g_editorCore.mesh, worldMatrix, &levelOfDetail);
    if (wireframeOn)
        DrawObjectOverlay(&worldMatrix, kOverlayWireframe, 0);
    if (colourMode != kColourModeOff)
        DrawObjectOverlay(&worldMatrix, kOverlayColour, 0);
    if (cylinderMapping)
        DrawCylinderGizmo();
    PlaceEmitters();
    DrawEmitterGizmos(worldMatrix, 0);
}

void C3DViewWindow::PlaceEmitters()
{
    for (int r = 0; r < AttachmentTable.count; ++r) {
        const ParticleAttachment& row = AttachmentTable.records[r];
        Vector3 position;
        Matrix4TransformPoint(worldMatrix, ToVector(row.position), position);
        // Both limits are needed: emitterCount tells how many are in use, and
        // kMaxAttachmentEmitters keeps the index inside the array.
        for (int e = 0; e < row.emitterCount && e < kMaxAttachmentEmitters; ++e) {
            const EmitterRecord* record = row.emitters[static_cast<std::size_t>(e)];
            if (!record)
                continue;
            // Works on a copy, so the record keeps its own forward while the attachment's
            // direction and then the world matrix turn the copy.
            Vector3 turned = record->params.forward;
            RotateIntoAttachmentFrame(ToVector(row.direction), turned);
            Vector3 direction;
            Matrix4TransformVector(worldMatrix, turned, direction);
            SetEmitterPosition(record->emitterId, position);
            SetEmitterDirection(record->emitterId, direction);
            // This type also needs an end point, placed 50 times the direction vector away from
            // the emitter.
            if (record->params.type == kBoundParticleEmitter)
                SetEmitterTarget(record->emitterId, position + 50.0f * direction);
        }
    }
}

void C3DViewWindow::DrawAnimatedScene()
{
    EditorCore& core = g_editorCore;
    // the clips get the time since the start, so that events at a loop point play every loop
    float clipTime = core.animationTime;
    if (IsFunctionWindowChecked(IDC_ANIMATED)) {
        const float now = GetGlobalClock().Now();
        const float sinceStart = now - core.animationStart;
        const float length = core.animationLength;
        // The shown time wraps while clipTime keeps growing: with a length of 2 and 5 seconds
        // since the start, animationTime is 1 and clipTime is 5. A length of zero holds both at 0
        // and avoids fmod by zero.
        const float time = length > 0.0f ? std::fmod(sinceStart, length) : 0.0f;
        core.animationTime = time;
        clipTime = length > 0.0f ? sinceStart : 0.0f;
        // A time lower than the previous one means the loop has wrapped, for example from 1.9 to
        // 0.1. The old animation and its particle systems must go before InitSingleAnimation
        // starts the clip anew.
        if (length > 0.0f && time < lastAnimationTime && restartOnWrapAround) {
            if (AnimationHasContent(core.animationManager)) {
                ReleaseAnimation(core.animationManager);
                DestroyAllParticleSystems();
            }
            core.animationTime = 0.0f;
            core.animationStart = now; // the restarted object counts from 0 again
            clipTime = 0.0f;
            InitSingleAnimation(core.animationManager, core.animationClip, core.mesh);
        }
        ShowFunctionWindowAnimationTime();
    }
    // Set even when playback is off, so the next wrap test compares with the time last shown.
    lastAnimationTime = core.animationTime;
    // Clears the positions of the previous frame before this one is drawn. Picking reads them
    // between frames.
    ResetDeformedVertices();
    UpdateAnimation(core.animationManager, clipTime, worldMatrix);
    // Has to follow UpdateAnimation, so that the camera uses the dummy's position in this frame,
    // and precede the drawing.
    FollowDummy();
    DrawAnimatedObject(*renderer, core.animationManager, &levelOfDetail);
}

void C3DViewWindow::FollowDummy()
{
    Camera* camera = renderer->GetCamera();
    Vector3 dummy;
    if (!camera || !IsFunctionWindowChecked(IDC_CENTERED) ||
        !FindAnimatedObjectPosition(g_editorCore.animationManager, "dummy01", dummy))
        return;
    camera->UpdateAxes();
    // Keeps the viewing direction and puts the camera behind the dummy by the length of
    // cameraOffset: an offset of (0, 3, 4) gives a distance of 5.
    const Vector3 eye = dummy - Vec3Length(cameraOffset) * camera->GetForward();
    camera->SetPosition(eye);
    renderer->lightPosition = eye;
}

void C3DViewWindow::AdvanceEffects()
{
    const float now = GetGlobalClock().Now();
    // Particles follow the animation's time when one is loaded, so they stop and wrap with it.
    // Otherwise they run on the global clock.
    UpdateParticleWorld(g_editorCore.animationLoaded ? g_editorCore.animationTime : now, nullptr);
    // Beams take the elapsed time rather than an absolute one, so the previous time is updated
    // right after this call.
    AdvanceBeams(now - g_previousFrameTime);
    g_previousFrameTime = now;
    UpdateSound();
}
