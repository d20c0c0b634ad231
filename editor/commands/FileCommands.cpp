#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/commands/EditorCommandIds.h"

void MapFileCommands(CDravolinth2000View& view)
{
    // texture Save As: answered, and does nothing
    view.AddCommand(ID_TEXTURE_SAVE_AS, [] {});
}
