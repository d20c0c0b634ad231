#pragma once
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/Window.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <string>

class PresentSurface;
class QWidget;
class QScrollBar;
class QPainter;
class CDC;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

using HCURSOR = struct HCURSOR__*;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = 0x0017;

// A window. The object is plain C++: it may live before and after the
// program's widgets. Its widget is made by Create (or by the dialog that
// holds it) and destroyed by DestroyWindow; Qt events come back as the
// virtual handlers below, with the Win32 flags and coordinates.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // Placement sentinels of SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // The window of a widget (or of its nearest ancestor that has one).
    static CWnd* FromWidget(QWidget* widget);
    static CWnd* FromHandle(HWND window);
    static CWnd* GetFocus();
    static CWnd* GetCapture();

    QWidget* GetWidget() const { return widget_; }
    HWND GetSafeHwnd() const { return widget_ ? m_hWnd : nullptr; }
    operator HWND() const { return GetSafeHwnd(); }

    // `classStyle` takes CS_DBLCLKS and CS_NOCLOSE; `background` a colour
    // (COLORREF) to erase with, or -1 for none.
    BOOL CreateEx(DWORD exStyle, const char* windowName, DWORD style, int x, int y, int width, int height,
                  CWnd* parent, UINT id = 0, UINT classStyle = CS_DBLCLKS, long background = -1);
    BOOL Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0);
    virtual BOOL DestroyWindow();

    // Placement. Top-level windows use screen coordinates for their outer
    // rectangle; child windows their parent's client coordinates.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);

    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindow() const { return widget_ != nullptr; }
    CWnd* SetFocus();
    CWnd* GetParent() const;
    CWnd* GetOwner() const { return owner_; }
    DWORD GetStyle() const { return m_hWnd->style; }
    DWORD GetExStyle() const { return m_hWnd->exStyle; }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    void SetWindowText(const char* text);
    std::string GetWindowText() const;
    int GetWindowText(char* buffer, int size) const;
    int GetWindowTextLength() const;

    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, void* region = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE);

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* callback = nullptr);
    BOOL KillTimer(UINT_PTR id);

    CWnd* SetCapture();
    static BOOL ReleaseCapture();

    // Children: controls of a dialog by id.
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return id_; }
    void SetDlgItemText(int id, const char* text);
    std::string GetDlgItemText(int id) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int checked);

    // The built-in scroll bars of a window made with WS_VSCROLL / WS_HSCROLL.
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    void EnableScrollBarCtrl(int bar, BOOL enable = TRUE);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    // Scrolls the client area's content by (dx, dy); the child windows move
    // with it, the window's own scroll bars stay.
    void ScrollWindow(int dx, int dy, const RECT* scrollRect = nullptr, const RECT* clipRect = nullptr);

    void DragAcceptFiles(BOOL accept = TRUE);

    // The painter of the paint handler that is running (CPaintDC uses it).
    QPainter* ActivePainter() const { return painter_; }

    // A window that shows what a device presents into its handle: the front
    // image is painted scaled over the client area. A repaint that a present
    // asked for only shows the image; other repaints run OnPaint first.
    // Under a window system with native windows the client area also gets a
    // native surface, which a device may present into directly.
    void ShowFrontImage(bool on);
    bool ShowsFrontImage() const { return showsFrontImage_; }
    // A device presented into the handle: repaint to show the front image
    // (not while a paint is running, which shows it when its handler
    // returns); a frame the device keeps in the native surface needs none.
    void NoteFramePresented();
    // Whether the native surface shows the frames (none is painted then).
    bool PresentsNatively() const;
    // The widget has a new window of the window system: a new native surface.
    void RenewPresentSurface();

    // Hands a command to this window's routing, after the update pass; a
    // disabled command is not carried out. True when it ran.
    bool ExecuteCommand(UINT id);

    HWND m_hWnd;

    // Message handlers, called by the widget forwarder and the controls.
    virtual int OnCreate(CREATESTRUCT*) { return 0; }
    virtual void OnDestroy() {}
    virtual void PostNcDestroy() {}
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnSize(UINT, int, int) {}
    virtual void OnMove(int, int) {}
    virtual void OnMoving(UINT, RECT*) {}
    // After the user resized the window: the side that moved (WMSZ_) and the
    // outer rectangle, which the handler may change to what should apply.
    virtual void OnSizing(UINT, RECT*) {}
    virtual void OnGetMinMaxInfo(MINMAXINFO*) {}
    virtual void OnTimer(UINT_PTR) {}
    virtual void OnMouseMove(UINT, CPoint) {}
    virtual void OnLButtonDown(UINT, CPoint) {}
    virtual void OnLButtonUp(UINT, CPoint) {}
    virtual void OnLButtonDblClk(UINT, CPoint) {}
    virtual void OnRButtonDown(UINT, CPoint) {}
    virtual void OnRButtonUp(UINT, CPoint) {}
    virtual void OnRButtonDblClk(UINT, CPoint) {}
    virtual void OnMButtonDown(UINT, CPoint) {}
    virtual void OnMButtonUp(UINT, CPoint) {}
    virtual void OnMButtonDblClk(UINT, CPoint) {}
    virtual BOOL OnMouseWheel(UINT, short, CPoint) { return FALSE; }
    virtual void OnKeyDown(UINT, UINT, UINT) {}
    virtual void OnKeyUp(UINT, UINT, UINT) {}
    virtual void OnChar(UINT, UINT, UINT) {}
    virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    virtual void OnShowWindow(BOOL, UINT) {}
    virtual void OnSetFocus(CWnd*) {}
    virtual void OnKillFocus(CWnd*) {}
    virtual void OnClose();
    virtual void OnVScroll(UINT, UINT, CWnd*) {}
    virtual void OnHScroll(UINT, UINT, CWnd*) {}
    virtual void OnContextMenu(CWnd*, CPoint) {}
    virtual void OnDropFiles(const std::vector<std::string>&) {}
    virtual void OnDrawClipboard() {}
    virtual void OnChangeCbChain(HWND, HWND) {}
    virtual void OnDrawItem(int, DRAWITEMSTRUCT*) {}
    virtual void OnMeasureItem(int, MEASUREITEMSTRUCT*) {}
    // A control notification that no map entry took.
    virtual BOOL OnNotify(UINT, int, NMHDR*, LRESULT*) { return FALSE; }

    // A key the window handles before its children see it (dialog keys).
    virtual bool OnDialogKey(UINT) { return false; }
    // Routes WM_COMMAND-style notifications and commands of child controls.
    virtual void OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result);

protected:
    friend class WndWidget;
    friend class FrameWidget;

    // Attaches an existing widget (controls of dialogs).
    void Attach(QWidget* widget, int id);
    void Detach();
    void SyncHandle();
    void WidgetDestroyed();
    // The window manager has framed the window or changed its frame: that
    // frame replaces the one used. The first time (the one used was an
    // estimate) the outer rectangle stays where it was asked for.
    void FrameDrawn();

    // For the widget forwarder.
    void SetActivePainter(QPainter* painter) { painter_ = painter; }
    UINT TimerId(int qtTimer) const;

    QWidget* widget_ = nullptr;
    CWnd* owner_ = nullptr;
    int id_ = 0;
    UINT classStyle_ = CS_DBLCLKS;
    long background_ = -1;
    QPainter* painter_ = nullptr;
    QScrollBar* vscroll_ = nullptr;
    QScrollBar* hscroll_ = nullptr;
    bool frameKnown_ = false; // the window manager's frame, not an estimate
    // The outer rectangle a top-level window last asked for. The widget's
    // geometry can lag behind it: the window manager's notices of earlier
    // moves still arrive after a newer one was asked for.
    std::optional<RECT> askedRect_;
    bool showsFrontImage_ = false;
    bool presentPending_ = false; // a present asked for a repaint
    PresentSurface* presentSurface_ = nullptr; // a child of the widget
    bool inPaint_ = false;

public:
    // Binds this object to a control widget of a dialog (DDX_Control).
    void BindWidget(QWidget* widget, int id) { Attach(widget, id); }
    // Keeps a control object that GetDlgItem made.
    CWnd* AdoptWrapper(std::unique_ptr<CWnd> wrapper);

private:
    std::vector<std::unique_ptr<CWnd>> wrappers_;
    HWND__ handle_;
    std::map<UINT_PTR, int> timers_; // our id -> Qt timer id

protected:
    void SetHandleStyle(DWORD style, DWORD exStyle)
    {
        handle_.style = static_cast<LONG>(style & ~WS_VISIBLE);
        handle_.exStyle = static_cast<LONG>(exStyle);
    }
    void MakeScrollBars(DWORD style);
    QScrollBar* Bar(int bar) const;
    void LayoutScrollBars();
    void LayoutPresentSurface();
};

// The window the user works in (the main frame), and its setter.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);

// Cursors: the current cursor of the window under the mouse.
HCURSOR SetCursor(HCURSOR cursor);
