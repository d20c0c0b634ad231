#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/commands/EditorCommandIds.h"

#include "editor/app/EditorCore.h"

void MapFileCommands(CDravolinth2000View& view)
{
    // texture Save As: answered, and does nothing
    view.AddCommand(ID_TEXTURE_SAVE_AS, [] {});
    view.AddCommand(ID_SAVE_MATERIALS, [] { g_editorCore.SaveMaterials(); });
}
