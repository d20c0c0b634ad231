#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/commands/EditorCommandIds.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"

void MapUvCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_UNDO, [] { g_textureWindow.SwapUndoSnapshot(false); });
    view.AddCommand(ID_REDO, [] { g_textureWindow.SwapUndoSnapshot(true); });
    view.AddCommand(ID_SELECT_ALL_PROJECTIONS, [] { g_projectionWindow.SelectAll(true); });
    view.AddCommand(ID_UNSELECT_ALL_PROJECTIONS, [] { g_projectionWindow.SelectAll(false); });
    view.AddCommand(ID_SHOW_ALL_PROJECTIONS, [] { g_projectionWindow.ShowAll(true, true); });
    view.AddCommand(ID_HIDE_ALL_PROJECTIONS, [] { g_projectionWindow.ShowAll(false, true); });
    view.AddCommand(ID_SHOW_ALL_IN_SELECTED, [] { g_projectionWindow.ShowAll(true, false); });
    view.AddCommand(ID_HIDE_ALL_IN_SELECTED, [] { g_projectionWindow.ShowAll(false, false); });
    view.AddCommand(ID_DETECT_VECTORS, [] { g_projectionWindow.DetectVectors(); });
}
