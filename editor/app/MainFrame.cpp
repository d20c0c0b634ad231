/*
 * Builds the main window's toolbars and status bar and keeps their layout between runs. OnCreate
 * makes the bars, docks them and restores the saved state, which OnClose writes back; the
 * thumbnail commands go straight to the editor core.
 */
#include "editor/app/MainFrame.h"

#include "editor/app/EditorApp.h"
#include "editor/app/EditorCore.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/CommandIds.h"

CMainFrame* g_mainFrame = nullptr;

namespace {

constexpr DWORD kBarStyle =
    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

bool CreateToolBar(CToolBar& bar, CFrameWnd* frame, UINT resource)
{
    return bar.CreateEx(frame, TBSTYLE_FLAT, kBarStyle) && bar.LoadToolBar(resource);
}

} // namespace

CMainFrame::CMainFrame()
{
    g_mainFrame = this;
    MapCommand(ID_GENERATE_THUMBNAIL, [] { g_editorCore.GenerateThumbnail(0); });
    MapCommand(ID_GENERATE_CLIPBOARD_THUMBNAIL, [] { g_editorCore.GenerateThumbnail(1); });
}

CMainFrame::~CMainFrame()
{
    // The pointer is cleared only if it still refers to this frame, so a newer frame's
    // registration survives.
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

int CMainFrame::OnCreate(CREATESTRUCT* create)
{
    if (CFrameWnd::OnCreate(create) == -1)
        return -1;
    auto* app = dynamic_cast<CEditorApp*>(AfxGetApp());
    // The mesh toolbar is a member of the application object, so creation fails without a
    // CEditorApp.
    if (!app)
        return -1;
    CToolBar& meshBar = app->m_wndMeshToolBar;
    if (!CreateToolBar(meshBar, this, IDR_MESHBAR))
        return -1;
    if (!CreateToolBar(m_wndToolBar, this, IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4))
        return -1;
    // Docking must be enabled on the bar and the frame before DockControlBar can place the bar.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    meshBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&meshBar);
    RestoreBarState();
    return 0;
}

void CMainFrame::RestoreBarState()
{
    LoadBarState(kBarStateSection);
    // Runs after the load because a restored layout may show or hide the mesh toolbar against the
    // current work mode.
    ShowWorkModeBars(g_editorCore.workMode);
}

void CMainFrame::OnClose()
{
    // Saved first, while the bars still exist; the base handler can destroy the window.
    SaveBarState(kBarStateSection);
    CFrameWnd::OnClose();
}
