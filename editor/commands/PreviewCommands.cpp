/*
 * Maps two commands of the 3D preview, each a single call on its window: next wireframe colour and
 * staying on top.
 */
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"

void MapPreviewCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_CHANGE_WIREFRAME_COLOR, [] { g_3dViewWindow.NextWireframeColor(); });
    view.AddCommand(ID_ON_TOP, [] { g_3dViewWindow.ToggleTopmost(); });
}
