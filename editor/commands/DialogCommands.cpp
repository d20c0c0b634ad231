#include "editor/app/EditorCore.h"
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/dialogs/HelpTextDlg.h"
#include "editor/dialogs/SettingsDlg.h"
#include "editor/resources/Resource.h"
#include "platform/win32/CurrentDirectory.h"

namespace {

// Options: the Directory Settings dialog with auto-focus off; whatever it
// returns, the game folder is the current directory afterwards.
void ShowDirectorySettings()
{
    const std::uint32_t autoFocus = g_editorCore.autoFocus;
    g_editorCore.autoFocus = 0;
    CSettingsDlg dialog(nullptr);
    dialog.DoModal();
    SetCurrentDirectoryA(g_editorCore.gameFolder.c_str());
    g_editorCore.autoFocus = autoFocus;
}

void ShowHelp(UINT resource)
{
    CHelpTextDlg dialog(resource, nullptr);
    dialog.DoModal();
}

} // namespace

void MapDialogCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_OPTIONS, [] { ShowDirectorySettings(); });
    view.AddCommand(ID_DRAVOLINTH_HELP, [] { ShowHelp(CHelpTextDlg::kGeneralHelp); });
    view.AddCommand(ID_BEAM_HELP, [] { ShowHelp(CHelpTextDlg::kBeamHelp); });
}
