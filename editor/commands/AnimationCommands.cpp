/*
 * Adds the command that opens an animation and hands it to the global animation dialog.
 */
#include "editor/animation/AnimationDlg.h"
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"

void MapAnimationCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_OPEN_ANIMATION, [] { g_animationDlg.OnOpenAnimation(); });
}
