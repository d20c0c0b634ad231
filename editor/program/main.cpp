// The editor program: its application, document, frame and view.
#include "editor/app/EditorCore.h"
#include "editor/app/EditorApp.h"
#include "editor/app/StartFolder.h"
#include "editor/commands/Dravolinth2000View.h"
#include "effects/sound/SoundManager.h"
#include "platform/d3d8/Backend.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/MessageBox.h"

#include "EditorResources.h"

#include <filesystem>
#include <string>

namespace {

constexpr UINT MainFrameResource = 128;
constexpr UINT MeshBarResource = 145;
constexpr UINT SplashTemplate = 195;
constexpr const char* BarStateSection = "Dravolinth2000BarState";

CToolBar* g_meshBar = nullptr;

class CDravolinth2000Doc : public CDocument {
public:
    BOOL OnOpenDocument(const char* path) override
    {
        SetTitle(path);
        return TRUE;
    }
};

class CMainFrame : public CFrameWnd {
public:
    int OnCreate(CREATESTRUCT* create) override
    {
        if (CFrameWnd::OnCreate(create) == -1)
            return -1;
        const DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY
                             | CBRS_SIZE_DYNAMIC;
        if (!meshBar_.CreateEx(this, TBSTYLE_FLAT, barStyle) || !meshBar_.LoadToolBar(MeshBarResource))
            return -1;
        if (!mainBar_.CreateEx(this, TBSTYLE_FLAT, barStyle) || !mainBar_.LoadToolBar(MainFrameResource))
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
        if (!status_.Create(this) || !status_.SetIndicators(indicators, 4))
            return -1;
        mainBar_.EnableDocking(CBRS_ALIGN_ANY);
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&mainBar_);
        meshBar_.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&meshBar_);
        g_meshBar = &meshBar_;
        LoadBarState(BarStateSection);
        return 0;
    }
    void OnClose() override
    {
        SaveBarState(BarStateSection);
        CFrameWnd::OnClose();
    }

private:
    CToolBar meshBar_;
    CToolBar mainBar_;
    CStatusBar status_;
};

// Shown while start-up runs; Enter and Escape do not close it.
class CSplashDlg : public CDialog {
public:
    CSplashDlg() : CDialog(SplashTemplate) {}
    void OnOK() override {}
    void OnCancel() override {}
};

class CProgramApp : public CEditorApp {
public:
    BOOL InitInstance() override
    {
        std::string error;
        if (!InstallDirect3DBackend(ConfiguredDirect3DBackend(), error))
            MessageBoxA(nullptr, ("The 3D preview cannot start: " + error).c_str(), "Error", MB_OK | MB_ICONSTOP);
        SetRegistryKey("Brakmoor\\Dravolinth2000");
        LoadStdProfileSettings(8);
        AddDocTemplate(new CSingleDocTemplate(
            MainFrameResource, [] { return new CDravolinth2000Doc; }, [] { return new CMainFrame; },
            [] { return new CDravolinth2000View; }));
        CCommandLineInfo info;
        ParseCommandLine(info);
        if (!ProcessShellCommand(info))
            return FALSE;
        CSplashDlg splash;
        splash.Create(SplashTemplate);
        splash.CenterWindow();
        splash.ShowWindow(SW_SHOW);
        splash.UpdateWindow();
        BeginWaitCursor();
        m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
        m_pMainWnd->UpdateWindow();
        m_pMainWnd->DragAcceptFiles(TRUE);
        startFolder = std::filesystem::current_path().string();
        g_editorCore.ReadSettings(nullptr);
        g_editorCore.lastMeshFolder = g_editorCore.gameFolder;
        StartSound(m_pMainWnd->GetSafeHwnd());
        EndWaitCursor();
        splash.DestroyWindow();
        return TRUE;
    }
    std::string startFolder;
};

CProgramApp g_theApp;

} // namespace

int main(int argc, char** argv)
{
    SetResourceModule(&EditorResources());
    return AfxWinMain(argc, argv) == 0 ? 0 : 1;
}
