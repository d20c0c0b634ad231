/*
 * Binds the manage-materials command: the browse window opens in material mode, and the 3D view
 * renders a frame once that call returns.
 */
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"

void MapBrowseCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_MANAGE_MATERIALS, [] {
        g_browseImagesWindow.OpenForMode(kBrowseMaterial, -1);
        g_3dViewWindow.RenderFrame();
    });
}
