/*
 * Connects the UV editing commands to the texture window, the projection window and the editor
 * core. Most handlers are one call; remapping first needs a normal and an up vector, and breaking
 * or welding vertices first takes an undo step. A remap by triangle uses the vectors held by the
 * projection window and does nothing until they are marked as detected.
 */
#include "editor/app/EditorCore.h"
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/RemapVectors.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"

namespace {

void RemapFixed(UINT command)
{
    RemapVectors vectors{};
    // The vectors depend on the command and on the flipMaxDir setting; when none are found for the
    // command, the selection stays as it is.
    if (FixedRemapVectors(command, g_editorCore.flipMaxDir != 0, &vectors))
        g_editorCore.RemapSelected(vectors.normal, vectors.up);
}

void RemapByTriangle()
{
    if (g_projectionWindow.vectorsDetected)
        g_editorCore.RemapSelected(g_projectionWindow.detectedNormal, g_projectionWindow.detectedUp);
}

} // namespace

void MapUvCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_UNDO, [] { g_textureWindow.SwapUndoSnapshot(false); });
    view.AddCommand(ID_REDO, [] { g_textureWindow.SwapUndoSnapshot(true); });
    view.AddCommand(ID_SELECT_ALL_PROJECTIONS, [] { g_projectionWindow.SelectAll(true); });
    view.AddCommand(ID_UNSELECT_ALL_PROJECTIONS, [] { g_projectionWindow.SelectAll(false); });
    // The first argument shows or hides; the second is true for all projections and false for
    // those in the selection.
    view.AddCommand(ID_SHOW_ALL_PROJECTIONS, [] { g_projectionWindow.ShowAll(true, true); });
    view.AddCommand(ID_HIDE_ALL_PROJECTIONS, [] { g_projectionWindow.ShowAll(false, true); });
    view.AddCommand(ID_SHOW_ALL_IN_SELECTED, [] { g_projectionWindow.ShowAll(true, false); });
    view.AddCommand(ID_HIDE_ALL_IN_SELECTED, [] { g_projectionWindow.ShowAll(false, false); });
    view.AddCommand(ID_DETECT_VECTORS, [] { g_projectionWindow.DetectVectors(); });
    // One handler body serves all these commands; the id is captured so that RemapFixed can tell
    // them apart.
    for (UINT id : kDirectionLetterCommands)
        view.AddCommand(id, [id] { RemapFixed(id); });
    view.AddCommand(ID_REMAP_AUTOMATIC, [] { g_editorCore.RemapAutomatic(); });
    view.AddCommand(ID_REMAP_TRIANGLE, [] { RemapByTriangle(); });
    view.AddCommand(ID_DETECT_PIXELS_PER_METER, [] { g_editorCore.DetectPixelsPerMeter(); });
    view.AddCommand(ID_ROTATE_BY_SELECTED_EDGE, [] {
        g_textureWindow.RotateBySelectedEdge();
        g_3dViewWindow.RenderFrame();
    });
    view.AddCommand(ID_RESET_PROJECTION_POSITION, [] { g_textureWindow.ResetProjectionPosition(); });
    view.AddCommand(ID_BREAK_SELECTED_VERTICES, [] {
        // Taken before the change, so that Undo can bring the vertices back as they were; the weld
        // below does the same.
        g_textureWindow.TakeUndoSnapshot();
        g_textureWindow.BreakSelectedVertices(false, false);
    });
    view.AddCommand(ID_WELD_SELECTED_VERTICES, [] {
        g_textureWindow.TakeUndoSnapshot();
        g_textureWindow.WeldSelectedVertices(g_textureWindow.weldRadius);
    });
    view.AddCommand(ID_JOIN_SELECTED_PROJECTIONS, [] { g_textureWindow.JoinSelectedProjections(); });
    view.AddCommand(ID_CREATE_PROJECTION_FROM_SELECTION, [] { g_textureWindow.CreateProjectionFromSelection(); });
}
