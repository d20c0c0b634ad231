// The one update rule of the view's commands.
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/UvUndo.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Resources.h"

#include <algorithm>

namespace {

// Every id with an update entry, in map order.
constexpr UINT kUpdateEntries[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SAVE_TEXTURES, ID_MANAGE_MATERIALS,
    ID_SAVE_MATERIALS, ID_SAVE_MATERIAL_COPY_AS, ID_TEXTURE_SAVE_AS, ID_SAVE_PARTICLE_SYSTEM, ID_UNDO, ID_REDO,
    ID_DETECT_VECTORS, ID_REMAP_TRIANGLE, ID_LOCK_UV, ID_LOCK_PROJECTION_POSITION, ID_SELECT, ID_MOVE,
    ID_ROTATE_SELECTION, ID_SCALE_SELECTION, ID_ZOOM_1, ID_ZOOM_2, ID_ZOOM_4, ID_ZOOM_8, ID_ZOOM_0_5,
    ID_ZOOM_0_25, ID_ZOOM_0_75, ID_SELECT_CONNECTED, ID_ALIGN_UV_TO_PIXEL, ID_TILES, ID_SELECT_BY_ID,
    ID_HIDE_PROJECTIONS_OF_HIDDEN, ID_TOGGLE_TEXTURE, ID_AUTO_CLIPBOARD, ID_CLIPBOARD_RGB, ID_CLIPBOARD_ALPHA,
    ID_CLIPBOARD_AUTOMATIC, ID_TEST_TEXTURE, ID_WORK_MODE_MESHES, ID_WORK_MODE_PARTICLES,
    ID_WORK_MODE_ANIMATIONS, ID_EMITTERS_WORK_MODE, ID_WIRE_FRAME, ID_DISPLAY_BACKGROUND, ID_VIEW_EMITTERS,
    ID_LIGHT, ID_ON_TOP, ID_3D_PREVIEW_VISIBLE, ID_CENTER_SELECTED_OBJECT, ID_CENTER_SELECTED_PROJECTIONS,
    ID_RESTART_AT_FRAME_0, ID_FACES_IN_PROJECTION_ONLY, ID_FACES_IN_VISIBLE_OBJECTS_ONLY, ID_CYLINDER_MAPPING,
    ID_COLORS_PROJECTIONS, ID_COLORS_FACE_ID, ID_COLORS_BONES, ID_COLORS_OBJECT, ID_COLORS_OFF,
    // without a row of their own: enabled, never ticked
    ID_RESET_TEXTURE_POSITION, ID_FLIP_VERTICALLY, ID_FLIP_HORIZONTALLY, ID_ROTATE_90, ID_OPEN_ANIMATION,
    ID_DIRECTION_UP, ID_DIRECTION_DOWN, ID_DIRECTION_LEFT, ID_DIRECTION_RIGHT, ID_DIRECTION_FRONT,
    ID_DIRECTION_BACK, ID_ROTATE_BY_SELECTED_EDGE, ID_BREAK_SELECTED_VERTICES, ID_WELD_SELECTED_VERTICES,
    ID_CREATE_PROJECTION_FROM_SELECTION, ID_SHOW_ALL_PROJECTIONS, ID_HIDE_ALL_PROJECTIONS,
    ID_SHOW_ALL_IN_SELECTED, ID_HIDE_ALL_IN_SELECTED, ID_JOIN_SELECTED_PROJECTIONS,
};

// What one command shows. The defaults stand for an enabled command without a tick; ticked may be
// any integer, and a positive one counts as a tick.
struct CommandState {
    bool enabled = true;
    int ticked = 0;
};

// The table may be absent or allocated but still empty, and neither counts as a loaded mesh.
bool MeshLoaded()
{
    return SceneObjectTable.records && SceneObjectTable.count >= 1;
}

bool UndoEnabled()
{
    return CanUndoUv(g_editorCore);
}

// True strictly between value - tolerance and value + tolerance: ZoomNear(1, 0.1) accepts 0.95 but
// not 0.9 or 1.1. The ranges used below do not overlap, 0.75 ending near 0.751 and 1 starting at
// 0.9, so at most one zoom command is ticked.
bool ZoomNear(double value, double tolerance)
{
    return g_textureWindow.zoom > value - tolerance && g_textureWindow.zoom < value + tolerance;
}

int Ticked(bool on)
{
    return on ? 1 : 0;
}

// Enabled as far as StateOf is concerned; OnUpdateCommand can still disable the command when there
// is no current material.
CommandState Always(int ticked)
{
    return {true, ticked};
}

// Works the state out afresh from the editor's globals on each call and stores nothing, so a
// command handler has only to change its own variable for the tick to follow.
CommandState StateOf(UINT id)
{
    const CTextureWindow& texture = g_textureWindow;
    const C3DViewWindow& view = g_3dViewWindow;
    const std::int32_t mode = g_editorCore.workMode;
    switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_SAVE_TEXTURES:
    case ID_MANAGE_MATERIALS:
    case ID_SAVE_MATERIALS:
    case ID_SAVE_MATERIAL_COPY_AS:
    case ID_TEXTURE_SAVE_AS: return {MeshLoaded(), 0};
    case ID_SAVE_PARTICLE_SYSTEM: return {mode == kWorkModeParticles, 0};
    case ID_UNDO: return {UndoEnabled(), 0};
    // Redo is possible while the counter is behind the top: with 3 and 5 it is enabled, with 5 and
    // 5 it is not.
    case ID_REDO: return {g_editorCore.undoCounter < g_editorCore.undoTop, 0};
    // -1 means that no triangle is chosen. Remapping, the next case, depends on the detected
    // vectors instead.
    case ID_DETECT_VECTORS: return {g_projectionWindow.ChosenTriangle() != -1, 0};
    case ID_REMAP_TRIANGLE: return {g_projectionWindow.vectorsDetected != 0, 0};
    // Both locks need select-by-id to be on. Their ticks are passed on regardless, so a lock that
    // is set still shows while its command is disabled.
    case ID_LOCK_UV: return {texture.selectById != 0, texture.lockUv};
    case ID_LOCK_PROJECTION_POSITION: return {texture.selectById != 0, texture.lockProjectionPosition};
    // The tool is tested bit by bit, so these give 0 or the bit itself, such as 8 for scaling.
    // OnUpdateCommand reduces that to a plain tick.
    case ID_SELECT: return Always(texture.tool & 1);
    case ID_MOVE: return Always(texture.tool & 2);
    case ID_ROTATE_SELECTION: return Always(texture.tool & 4);
    case ID_SCALE_SELECTION: return Always(texture.tool & 8);
    case ID_ZOOM_1: return Always(Ticked(ZoomNear(1, 0.1)));
    case ID_ZOOM_2: return Always(Ticked(ZoomNear(2, 0.1)));
    case ID_ZOOM_4: return Always(Ticked(ZoomNear(4, 0.1)));
    case ID_ZOOM_8: return Always(Ticked(ZoomNear(8, 0.1)));
    case ID_ZOOM_0_5: return Always(Ticked(ZoomNear(0.5, 0.01)));
    case ID_ZOOM_0_25: return Always(Ticked(ZoomNear(0.25, 0.001)));
    case ID_ZOOM_0_75: return Always(Ticked(ZoomNear(0.75, 0.001)));
    case ID_SELECT_CONNECTED: return Always(texture.selectConnected);
    case ID_ALIGN_UV_TO_PIXEL: return Always(texture.alignToPixel);
    case ID_TILES: return Always(texture.tiles);
    case ID_SELECT_BY_ID: return Always(texture.selectById);
    case ID_HIDE_PROJECTIONS_OF_HIDDEN: return Always(texture.hideHidden);
    case ID_TOGGLE_TEXTURE: return Always(texture.showTexture);
    case ID_AUTO_CLIPBOARD: return Always(Ticked(g_editorCore.IsAutoClipboard()));
    // Compares with the same numbers the clipboard commands store, so the two places have to
    // change together. One value can match only one of the three.
    case ID_CLIPBOARD_RGB: return Always(Ticked(texture.clipboardMode == 0));
    case ID_CLIPBOARD_ALPHA: return Always(Ticked(texture.clipboardMode == 1));
    case ID_CLIPBOARD_AUTOMATIC: return Always(Ticked(texture.clipboardMode == 2));
    case ID_TEST_TEXTURE: return Always(static_cast<int>(g_editorCore.testTextureShown));
    case ID_WORK_MODE_MESHES: return Always(Ticked(mode == kWorkModeMeshes));
    // Two commands stand for the particle mode and are ticked together.
    case ID_WORK_MODE_PARTICLES:
    case ID_EMITTERS_WORK_MODE: return Always(Ticked(mode == kWorkModeParticles));
    case ID_WORK_MODE_ANIMATIONS: return Always(Ticked(mode == kWorkModeAnimations));
    case ID_WIRE_FRAME: return Always(view.wireframeOn);
    case ID_DISPLAY_BACKGROUND: return Always(view.backgroundPictureOn);
    case ID_VIEW_EMITTERS: return Always(view.emittersShown);
    case ID_LIGHT: return Always(view.lightOn);
    case ID_ON_TOP: return Always(view.topmost);
    case ID_3D_PREVIEW_VISIBLE: return Always(view.previewVisible);
    case ID_CENTER_SELECTED_OBJECT: return Always(view.centreOnObject);
    case ID_CENTER_SELECTED_PROJECTIONS: return Always(view.centreOnProjections);
    case ID_RESTART_AT_FRAME_0: return Always(view.restartOnWrapAround);
    case ID_FACES_IN_PROJECTION_ONLY: return Always(view.selectedProjectionsOnly);
    case ID_FACES_IN_VISIBLE_OBJECTS_ONLY: return Always(view.texturedObjectsOnly);
    case ID_CYLINDER_MAPPING: return Always(view.cylinderMapping);
    // The colour modes are bits and can be combined: 5 ticks projections and bones. The off
    // command is ticked when no bit at all is set.
    case ID_COLORS_PROJECTIONS: return Always(view.colourMode & 1);
    case ID_COLORS_FACE_ID: return Always(view.colourMode & 2);
    case ID_COLORS_BONES: return Always(view.colourMode & 4);
    case ID_COLORS_OBJECT: return Always(view.colourMode & 8);
    case ID_COLORS_OFF: return Always(Ticked(view.colourMode == 0));
    // An id without a case gets the defaults, enabled and unticked. A new command that needs a
    // condition or a tick must therefore have a case here as well as its place in kUpdateEntries.
    default: return {};
    }
}

// A button of the mesh toolbar, as its resource lists them.
bool OnMeshToolbar(UINT id)
{
    // If the toolbar resource is not found, no id counts as being on it, and the rule in
    // OnUpdateCommand disables nothing.
    const ToolbarResource* toolbar = FindToolbarResource(IDR_MESHBAR);
    return toolbar && std::find(toolbar->buttons.begin(), toolbar->buttons.end(), id) != toolbar->buttons.end();
}

} // namespace

// Serves all the mapped ids: StateOf gives the command's own state, then the rule for the mesh
// toolbar may take the enabling away, and the result goes to the menu item or button.
void CDravolinth2000View::OnUpdateCommand(CCmdUI* ui)
{
    CommandState state = StateOf(ui->m_nID);
    // This overrides even commands that StateOf leaves enabled, but leaves the tick alone. The
    // material is tested first, so the toolbar is searched only when there is none.
    if (!HasCurrentMaterial() && OnMeshToolbar(ui->m_nID))
        state.enabled = false;
    ui->Enable(state.enabled);
    // Bit tests give values such as 2, 4 or 8, while SetCheck would take 2 as the undetermined
    // state, so anything positive becomes 1.
    ui->SetCheck(state.ticked > 0 ? 1 : 0);
}

void CDravolinth2000View::MapUpdateEntries()
{
    // The entries share one handler and need not capture their id, since the CCmdUI carries it.
    // They do hold this view's pointer, so they must not be called after the view is gone.
    for (UINT id : kUpdateEntries)
        MapUpdate(id, [this](CCmdUI* ui) { OnUpdateCommand(ui); });
}
