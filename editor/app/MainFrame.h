#pragma once
#include "platform/mfc/FrameWnd.h"

// The main frame: both toolbars, the status bar and their docking state.
class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate(CREATESTRUCT* create) override;
    // Saves the bar state, then closes as the framework does.
    void OnClose() override;
    // Loads the saved bar state, then shows the bars of the current work mode
    // (the state was saved in whatever mode the editor was in then).
    void RestoreBarState();

    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
};

// The one main frame, set by its constructor.
extern CMainFrame* g_mainFrame;

// The registry section of the toolbar and status-bar state.
inline constexpr const char* kBarStateSection = "Dravolinth2000BarState";
