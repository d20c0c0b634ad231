#pragma once
#include "editor/app/WindowLayout.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/WinApp.h"

#include <string>

// The editor's application object.
class CEditorApp : public CWinApp {
public:
    CEditorApp();

    // Shuts the sound manager down, then the base behaviour.
    virtual void OnFinalRelease();
    // The start-up sequence; false ends the program.
    BOOL InitInstance() override;
    // The framework's exit; 1 after a failed start-up.
    int ExitInstance() override;
    void OnAppAbout();

    // Opens (creating when missing) the window's key and reads the five
    // values into the layout; a missing value keeps what the caller put there.
    static void LoadWindowLayout(const char* key, WindowLayout& layout);
    // Writes x, y, width, height from the screen rectangle, and visible.
    static void SaveWindowLayout(const RECT& windowRect, std::int32_t visible, const char* key);

    // The mesh-mode toolbar (resource 145), made by the main frame.
    CToolBar m_wndMeshToolBar;

private:
    bool started_ = false;
};

// The one application object.
extern CEditorApp g_theApp;
