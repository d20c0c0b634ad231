// Game mode: the editor steps aside while the game runs from the game folder.
#include "editor/commands/GameMode.h"

#include "editor/app/EditorRegistry.h"
#include "editor/app/MainFrame.h"
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"
#include "foundation/LogChannels.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/ProcessLauncher.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceState.h"

namespace {

constexpr const char* kDefaultGameCommand = ".\\Vexhol.exe";

// Runs the game and waits for it, drawing nothing meanwhile; the preview's
// shown state and the renderer's active flag come back as they were.
void RunGame(CDravolinth2000View& view)
{
    const std::vector<std::string> arguments = SplitGameCommand(ReadGameCommand());
    C3DViewWindow& preview = g_3dViewWindow;
    // Both states are read before anything is changed, since the lines below switch the renderer
    // off and minimise the preview.
    const bool previewShown = preview.IsWindowVisible();
    const bool active = g_renderDevice.active != 0;
    rdSetActive(false);
    view.ShowWindow(SW_MINIMIZE);
    if (previewShown)
        preview.ShowWindow(SW_MINIMIZE);
    // A command of blanks alone splits into no words, hence the test before front() in the log. A
    // failed start still goes through the restoring lines below.
    if (!StartProcess(arguments, true))
        LogError("Game mode: \"%s\" could not be started\n", arguments.empty() ? "" : arguments.front().c_str());
    // a hidden preview stays hidden
    if (previewShown)
        preview.ShowWindow(SW_RESTORE);
    view.ShowWindow(SW_SHOWMAXIMIZED);
    if (g_mainFrame)
        g_mainFrame->RestoreBarState();
    // Comes last, so the renderer is switched back on only once the windows are restored.
    rdSetActive(active);
}

} // namespace

std::string ReadGameCommand()
{
    RegistryKey key;
    char text[1024] = {};
    // One byte is held back from the query, so the zeroed buffer keeps a terminator. A missing
    // key, a failed query and an empty value all give the default command.
    if (!key.Create(HKEY_CURRENT_USER, kSettingsKey) || !key.QueryValue("game command", text, sizeof text - 1) ||
        !text[0])
        return kDefaultGameCommand;
    return text;
}

// Walks the characters once, collecting a word and closing it at an unquoted space or tab. A quote
// left open takes everything up to the end into the last word.
std::vector<std::string> SplitGameCommand(const std::string& command)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even with nothing inside, so "" gives an empty word instead of
            // vanishing.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            // Leading blanks and runs of blanks add no words, because inWord is false by then.
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

void MapGameModeCommand(CDravolinth2000View& view)
{
    view.AddCommand(ID_GAME_MODE, [&view] { RunGame(view); });
}
