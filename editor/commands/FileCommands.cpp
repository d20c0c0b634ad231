#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/commands/EditorCommandIds.h"

#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "platform/win32/MessageBox.h"

void MapFileCommands(CDravolinth2000View& view)
{
    // texture Save As: answered, and does nothing
    view.AddCommand(ID_TEXTURE_SAVE_AS, [] {});
    view.AddCommand(ID_SAVE_MATERIALS, [] { g_editorCore.SaveMaterials(); });
    view.AddCommand(ID_SAVE_TEXTURES, [] {
        if (ShowEditorBox("Do you want to save all changed textures?", "Save Textures Confirmation",
                          MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            g_editorCore.SaveChangedTextures();
    });
    view.AddCommand(ID_SAVE_UV_LINES, [] { g_editorCore.SaveUvLines(0); });
    view.AddCommand(ID_UV_LINES_TO_CLIPBOARD, [] { g_editorCore.SaveUvLines(1); });
}
