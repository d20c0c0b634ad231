/*
 * Binds the clipboard and test texture commands. The three mode commands just store 0, 1 or 2 in
 * the texture window, where the next paste finds it; the two toggles go to the editor core.
 */
#include "editor/app/EditorCore.h"
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"

void MapClipboardCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_AUTO_CLIPBOARD, [] { g_editorCore.ToggleAutoClipboard(); });
    view.AddCommand(ID_CLIPBOARD_RGB, [] { g_textureWindow.clipboardMode = 0; });
    view.AddCommand(ID_CLIPBOARD_ALPHA, [] { g_textureWindow.clipboardMode = 1; });
    view.AddCommand(ID_CLIPBOARD_AUTOMATIC, [] { g_textureWindow.clipboardMode = 2; });
    view.AddCommand(ID_TEST_TEXTURE, [] { g_editorCore.ToggleTestTexture(); });
}
