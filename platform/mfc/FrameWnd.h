#pragma once
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/mfc/Wnd.h"

#include <string>
#include <vector>

class CDocument;
class CView;
class QMainWindow;
class QMenu;
class QAction;
class QToolBar;

// Docking sides and bar styles.
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_TOP = 0x2000;
inline constexpr DWORD CBRS_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0080;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

class CFrameWnd;

// A bar of the frame: a toolbar or the status bar.
class CControlBar : public CWnd {
public:
    void EnableDocking(DWORD sides);
    DWORD DockingSides() const { return dockingSides_; }

private:
    DWORD dockingSides_ = 0;
};

// A docking toolbar of buttons from a TOOLBAR resource, with its images from
// the BITMAP of the same id; prompts and tooltips come from the string table
// ("prompt\ntooltip").
class CToolBar : public CControlBar {
public:
    BOOL CreateEx(CFrameWnd* frame, DWORD controlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, const RECT& borders = {}, UINT id = 0xE800);
    BOOL LoadToolBar(UINT resourceId);
    QToolBar* Bar() const;
    // Enable and check states from the update pass of `frame`.
    void UpdateButtons(CFrameWnd* frame);
    int GetCount() const;
    UINT GetItemID(int index) const;

private:
    std::vector<QAction*> actions_;
};

// The status bar: a message pane and indicator panes.
class CStatusBar : public CControlBar {
public:
    BOOL Create(CFrameWnd* frame, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = 0xE801);
    BOOL SetIndicators(const UINT* ids, int count);
    BOOL SetPaneText(int index, const char* text);
    std::string GetPaneText(int index) const;

private:
    std::vector<UINT> ids_;
    std::vector<class QLabel*> panes_;
};

// The main frame: menu, accelerators and title from its resource id, the
// view as its client, docking bars and the bar state.
class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr);
    BOOL DestroyWindow() override;

    // Routing: the active view (then its document), the frame, the application.
    bool OnCmdMsg(UINT id, CommandPass pass, CCmdUI* ui) override;

    CView* GetActiveView() const { return view_; }
    void SetActiveView(CView* view);
    CDocument* GetActiveDocument() const;

    void EnableDocking(DWORD sides);
    void DockControlBar(CControlBar* bar, UINT side = 0);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    void RecalcLayout() {}
    void SaveBarState(const char* profileName) const;
    void LoadBarState(const char* profileName);

    // Translates a key through the accelerator table; true when it named a
    // command (carried out when enabled).
    bool TranslateAccelerator(UINT key, BYTE modifiers);
    const AcceleratorTableResource* Accelerators() const { return accelerators_; }

    // The update pass of every toolbar button.
    void UpdateBars();
    void OnUpdateFrameTitle();
    void SetMessageText(const char* text);

    QMainWindow* MainWindow() const;
    void OnClose() override;
    void OnDropFiles(const std::vector<std::string>& files) override;
    void OnMenuAboutToShow(QMenu* menu);

private:
    friend class CToolBar;
    friend class CStatusBar;
    void BuildMenu(const MenuResource& menu);
    void OnBarCheck(UINT id);
    void OnUpdateBarMenu(CCmdUI* ui);
    CView* view_ = nullptr;
    const AcceleratorTableResource* accelerators_ = nullptr;
    std::vector<CToolBar*> toolbars_;
    CStatusBar* statusBar_ = nullptr;
    DWORD dockingSides_ = 0;
    int toolbarCount_ = 0;
};
