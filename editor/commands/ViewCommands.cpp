/*
 * Connects the commands of the 3D view and a few that act across windows. Tables drive the
 * standard views, colour modes, emitter directions and simple switches, each row becoming one
 * handler that works on the global windows and editor core when its command arrives. Where a
 * handler asks for a frame or a repaint, it changes the state first, so the picture shows the new
 * state. The emitter and projection commands walk the shared attachment and scene tables, skipping
 * entries with nothing to work on.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"

#include <algorithm>
#include <cstdint>

namespace {

C3DViewWindow& View()
{
    return g_3dViewWindow;
}

// A template, so that flags of different integer types can share it; any non-zero value becomes 0.
template <typename Flag>
void Toggle(Flag& flag)
{
    flag = flag ? 0 : 1;
}

// Which view number a command asks for depends on flipMaxDir. Front, for example, is view 0
// without it and 5 with it, while top and bottom stay 2 and 3.
struct StandardViewCommand {
    UINT id;
    int view;
    int viewWithFlip; // with "flipmaxdir"
};

constexpr StandardViewCommand kStandardViews[] = {
    {ID_FRONT_VIEW, 0, 5}, {ID_BACK_VIEW, 1, 4}, {ID_TOP_VIEW, 2, 2},
    {ID_BOTTOM_VIEW, 3, 3}, {ID_LEFT_VIEW, 4, 0}, {ID_RIGHT_VIEW, 5, 1},
};

struct ColourModeCommand {
    UINT id;
    std::uint16_t mode;
};

constexpr ColourModeCommand kColourModes[] = {
    {ID_COLORS_OFF, kColourModeOff},     {ID_COLORS_PROJECTIONS, kColourModeProjections},
    {ID_COLORS_FACE_ID, kColourModeFaceId}, {ID_COLORS_BONES, kColourModeBones},
    {ID_COLORS_OBJECT, kColourModeObject},
};

struct EmitterDirectionCommand {
    UINT id;
    Vector3 direction;
};

constexpr EmitterDirectionCommand kEmitterDirections[] = {
    {ID_DIRECTION_UP, {0, 1, 0}},     {ID_DIRECTION_DOWN, {0, -1, 0}}, {ID_DIRECTION_LEFT, {-1, 0, 0}},
    {ID_DIRECTION_RIGHT, {1, 0, 0}},  {ID_DIRECTION_FRONT, {0, 0, -1}}, {ID_DIRECTION_BACK, {0, 0, 1}},
};

// A switch of the 3D view whose change shows at once, or at the next frame.
struct PreviewSwitchCommand {
    UINT id;
    std::int32_t C3DViewWindow::*flag;
    bool redraw;
};

constexpr PreviewSwitchCommand kPreviewSwitches[] = {
    {ID_VIEW_EMITTERS, &C3DViewWindow::emittersShown, true},
    {ID_FACES_IN_VISIBLE_OBJECTS_ONLY, &C3DViewWindow::texturedObjectsOnly, true},
    {ID_FACES_IN_PROJECTION_ONLY, &C3DViewWindow::selectedProjectionsOnly, false},
    {ID_RESTART_AT_FRAME_0, &C3DViewWindow::restartOnWrapAround, false},
};

Vector3 Normalised(const Vector3& v)
{
    Vector3 out;
    Vector3Normalize(out, v);
    return out;
}

// The selected emitter of the emitter window's system, or all of the
// system's emitters when none is selected; nothing without a system.
void SetSelectedEmitterDirections(const Vector3& d)
{
    const int system = g_emitterWindow.selectedSystem;
    const int selected = g_emitterWindow.selectedEmitter;
    if (system < 0 || system >= AttachmentTable.count || !AttachmentTable.records)
        return;
    ParticleAttachment& row = AttachmentTable.records[system];
    // The count is capped, so a larger stored number cannot carry the loop below past
    // kMaxAttachmentEmitters.
    const int count = std::min(row.emitterCount, kMaxAttachmentEmitters);
    // A selected index at or past the count matches no emitter; a negative one passes this test
    // and means all of them.
    if (selected >= count)
        return;
    // Completes a set of three perpendicular axes around d: U is made perpendicular to d and
    // brought to unit length, then the cross product of d and U gives V. Swapping the operands
    // would point V the opposite way.
    Vector3 axisU = d;
    C3DViewWindow::PerpendicularVector(d, axisU);
    axisU = Normalised(axisU);
    const Vector3 axisV = Normalised(Vec3Cross(d, axisU));
    for (int e = 0; e < count; ++e) {
        EmitterRecord* record = row.emitters[static_cast<std::size_t>(e)];
        if (!record || (selected >= 0 && e != selected))
            continue;
        record->params.forward = d;
        record->params.right = axisU;
        record->params.up = axisV;
    }
    View().RenderFrame();
}

// One undo step first: a stray Delete would otherwise unmap for good at the next save.
void RemoveSelectedProjections()
{
    g_textureWindow.TakeUndoSnapshot();
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& object = SceneObjectTable.records[i];
        if ((object.flags & kSceneHeaderRow) || !object.projections)
            continue;
        // Only the mapped bit is cleared: the projection keeps its place in the array and its
        // other flags, the selected one among them.
        for (int j = 0; j < object.projectionCount; ++j)
            if (object.projections[j].flags & kProjectionSelected)
                object.projections[j].flags &= static_cast<std::uint16_t>(~kProjectionMapped);
    }
    g_projectionWindow.Invalidate(FALSE);
    g_textureWindow.Invalidate(FALSE);
}

// Searches in table order and stops at the first hit: with selected projections in objects 2 and
// 5, object 2 is chosen. Without a selected projection nothing changes.
void SelectObjectOfSelectedProjection()
{
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& object = SceneObjectTable.records[i];
        for (int j = 0; object.projections && j < object.projectionCount; ++j) {
            if (!(object.projections[j].flags & kProjectionSelected))
                continue;
            // The object is made current before the scrolling, because j is an index within that
            // object's projections.
            g_objectWindow.SelectObject(i);
            g_editorCore.SelectCurrentObject();
            g_projectionWindow.EnsureVisible(j);
            g_textureWindow.Invalidate(TRUE);
            View().RenderFrame();
            return;
        }
    }
}

} // namespace

void MapViewCommands(CDravolinth2000View& commands)
{
    // The setting is read when the command runs, not when it is mapped, so a later change of
    // flipMaxDir takes effect.
    for (const StandardViewCommand& c : kStandardViews)
        commands.AddCommand(c.id, [c] { View().SetStandardView(g_editorCore.flipMaxDir ? c.viewWithFlip : c.view); });
    for (const ColourModeCommand& c : kColourModes)
        commands.AddCommand(c.id, [c] {
            View().colourMode = c.mode;
            // Centring comes before the frame is drawn, so that this same frame already shows it.
            if (c.mode == kColourModeObject)
                View().CenterOnSelection();
            View().RenderFrame();
        });
    for (const EmitterDirectionCommand& c : kEmitterDirections)
        commands.AddCommand(c.id, [c] { SetSelectedEmitterDirections(c.direction); });
    for (const PreviewSwitchCommand& c : kPreviewSwitches)
        commands.AddCommand(c.id, [c] {
            Toggle(View().*c.flag);
            if (c.redraw)
                View().RenderFrame();
        });
    commands.AddCommand(ID_WIRE_FRAME, [] {
        Toggle(View().wireframeOn);
        View().RenderFrame();
    });
    commands.AddCommand(ID_CYLINDER_MAPPING, [] {
        Toggle(View().cylinderMapping);
        // Cleared on every toggle, whether the mapping goes on or off.
        g_textureWindow.cylinderMapped = 0;
        View().RenderFrame();
    });
    // Both centring commands pass the same two flags in opposite order, their own first.
    commands.AddCommand(ID_CENTER_SELECTED_OBJECT,
                        [] { View().ToggleCentring(&C3DViewWindow::centreOnObject, &C3DViewWindow::centreOnProjections); });
    commands.AddCommand(ID_CENTER_SELECTED_PROJECTIONS,
                        [] { View().ToggleCentring(&C3DViewWindow::centreOnProjections, &C3DViewWindow::centreOnObject); });
    commands.AddCommand(ID_LIGHT, [] {
        Toggle(View().lightOn);
        View().ApplyLight();
    });
    commands.AddCommand(ID_DISPLAY_BACKGROUND, [] { View().ToggleBackgroundPicture(); });
    commands.AddCommand(ID_3D_PREVIEW_VISIBLE, [] { View().TogglePreviewVisible(); });
    commands.AddCommand(ID_CHANGE_BACKGROUND_COLOR, [] { View().ChooseBackgroundColour(); });
    commands.AddCommand(ID_REMOVE_SELECTED_PROJECTIONS, RemoveSelectedProjections);
    commands.AddCommand(ID_OBJECT_OF_SELECTED_PROJECTION, SelectObjectOfSelectedProjection);
    commands.AddCommand(ID_EMITTERS_WORK_MODE, [] {
        // From meshes or animations this goes to particles; from particles it goes to meshes,
        // whichever mode came before.
        g_editorCore.SetWorkMode(g_editorCore.workMode == kWorkModeParticles ? kWorkModeMeshes : kWorkModeParticles);
    });
}
