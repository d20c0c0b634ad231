/*
 * Maps the three work mode commands, each asking the editor core for its own fixed mode, whatever
 * mode is current at the time.
 */
#include "editor/app/EditorCore.h"
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"

void MapWorkModeCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_WORK_MODE_MESHES, [] { g_editorCore.SetWorkMode(kWorkModeMeshes); });
    view.AddCommand(ID_WORK_MODE_PARTICLES, [] { g_editorCore.SetWorkMode(kWorkModeParticles); });
    view.AddCommand(ID_WORK_MODE_ANIMATIONS, [] { g_editorCore.SetWorkMode(kWorkModeAnimations); });
}
