/*
 * Starts and ends the editor. InitInstance first creates the document, frame and view through the
 * shell command, then reads the settings, builds the tool windows and 3D view, starts sound and
 * loads the shader functions, and opens a mesh only after all that. Failures of the preview
 * backend, the settings or sound are reported and startup goes on, while a failed shell command or
 * shader load ends it. The outcome is kept in started_, from which ExitInstance picks the exit
 * code.
 */
#include "editor/app/EditorApp.h"

#include "editor/app/AboutDlg.h"
#include "editor/app/Dravolinth2000Doc.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/MainFrame.h"
#include "editor/app/SplashDlg.h"
#include "editor/app/StartFolder.h"
#include "editor/app/StartupGlobals.h"
#include "editor/app/ToolWindows.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/PlaybackClock.h"
#include "effects/sound/SoundManager.h"
#include "foundation/LogChannels.h"
#include "platform/d3d8/Backend.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/RegistryStore.h"

#include <cstdarg>
#include <string>

namespace {

// The position here is the index into g_editorCursors, so reordering entries changes which cursor
// an index gives.
constexpr UINT kEditorCursorIds[9] = {IDC_PICK_VERTEX, IDC_MOVE_ALL,  IDC_SIZE_NWSE, IDC_SIZE_WE,        IDC_SIZE_NS,
                                      IDC_SIZE_NESW,   IDC_CROSSHAIR, IDC_ROTATE,    IDC_SPARE_CROSSHAIR};

// The whole current directory.
std::string CurrentDirectory()
{
    // The first call returns the size with the terminating null, the second the length without it:
    // for C:\Game that is 8, then 7, and the string is cut to 7. If the folder has grown longer in
    // between, the second result is not below the size and the string becomes empty, as it does on
    // failure.
    std::string folder(GetCurrentDirectoryA(0, nullptr), '\0');
    const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

// An entry of the errors log that stays out of the debugger output (the
// terminal).
void LogErrorQuietly(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogErrorQuietly(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatLogMessage("\n", format, args);
    va_end(args);
    WriteLogChannel(kLogErrors);
}

// Without a sound device the editor works on in silence.
void LogSoundOff()
{
    LogErrorQuietly("no sound device: sound is off");
}

void InstallPreviewBackend()
{
    std::string reason;
    if (!InstallDirect3DBackend(ConfiguredDirect3DBackend(), reason))
        MessageBoxA(nullptr, ("The 3D preview cannot start: " + reason).c_str(), "Error", MB_OK | MB_ICONSTOP);
}

void LoadCursors(const CWinApp& app)
{
    g_arrowCursor = app.LoadStandardCursor(IDC_ARROW);
    for (int i = 0; i < 9; ++i)
        g_editorCursors[i] = app.LoadCursor(kEditorCursorIds[i]);
}

void SetUp3DView()
{
    C3DViewWindow& view = g_3dViewWindow;
    view.SetWindowText("3D View <topmost>");
    view.InitRenderer();
    // The stored layout is applied after the renderer exists, and the first frame is drawn at the
    // final size.
    const WindowLayout layout = RestoreWindowLayout("3DViewWindow");
    view.SetWindowPos(&CWnd::wndTopMost, layout.x, layout.y, layout.width, layout.height, 0);
    view.RenderFrame();
}

// A settings store that cannot be read leaves the editor on its defaults.
void WarnOfUnreadableSettings()
{
    const std::string reason = RegistryStore::Instance().Unreadable();
    if (!reason.empty())
        ShowEditorWarning("The settings cannot be read from " + RegistryStoreFilePath() + ": " + reason +
                          ".\nThe editor runs on its default settings and saves none of them until the file can be "
                          "read again.");
}

} // namespace

CEditorApp::CEditorApp()
{
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
}

void CEditorApp::OnFinalRelease()
{
    ShutdownSound();
}

BOOL CEditorApp::InitInstance()
{
    GetGlobalClock().Reset(0);
    InstallPreviewBackend();
    SetRegistryKey("Brakmoor\\Dravolinth2000");
    LoadStdProfileSettings(8);
    AddDocTemplate(new CSingleDocTemplate(
        IDR_MAINFRAME, [] { return new CDravolinth2000Doc; }, [] { return new CMainFrame; },
        [] { return new CDravolinth2000View; }));

    // A file named on the command line opens once the editor is ready.
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    const std::string commandLineFile =
        commandLine.m_nShellCommand == CCommandLineInfo::FileOpen ? commandLine.m_strFileName : std::string();
    // Turning the open request into a new, empty document lets the shell command create the main
    // window now, while the file itself waits for the settings and shader functions.
    if (!commandLineFile.empty())
        commandLine.m_nShellCommand = CCommandLineInfo::FileNew;
    if (!ProcessShellCommand(commandLine))
        return FALSE;

    CSplashDlg splash;
    splash.Create(IDD_SPLASH);
    splash.CenterWindow();
    splash.ShowWindow(SW_SHOW);
    splash.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Each way out from here on must call EndWaitCursor and destroy the splash window, as both
    // returns below do.
    BeginWaitCursor();

    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles(TRUE);
    g_startFolder = CurrentDirectory();
    LoadCursors(*this);
    g_editorCore.ReadSettings(nullptr);
    WarnOfUnreadableSettings();
    // File Open starts in lastMeshFolder, so it begins in the game folder until another is set.
    // The copy has to follow ReadSettings to pick up the folder in force after it.
    g_editorCore.lastMeshFolder = g_editorCore.gameFolder;
    CreateToolWindows(m_pMainWnd);
    SetUp3DView();
    if (!StartSound(m_pMainWnd->GetSafeHwnd()))
        LogSoundOff();

    // This return leaves started_ false, so the process exit code is 1.
    if (!g_editorCore.LoadShaderFunctions()) {
        ShowEditorError("Error opening  dravolinth.dfo  file");
        EndWaitCursor();
        splash.DestroyWindow();
        return FALSE;
    }
    // A file from the command line takes precedence over autoOpenFile, which reopens the first
    // entry of the recent file list.
    if (!commandLineFile.empty())
        OpenDocumentFile(commandLineFile.c_str());
    else if (g_editorCore.autoOpenFile != 0)
        OnCmdMsg(ID_FILE_MRU_FILE1, CommandPass::Execute, nullptr);

    EndWaitCursor();
    splash.DestroyWindow();
    started_ = true;
    return TRUE;
}

int CEditorApp::ExitInstance()
{
    // the 3D View has no owner to take it along; its values go with the object
    if (g_3dViewWindow.GetSafeHwnd())
        g_3dViewWindow.DestroyWindow();
    const int code = CWinApp::ExitInstance();
    // The framework's own code is passed on only after a complete start.
    return started_ ? code : 1;
}

void CEditorApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
