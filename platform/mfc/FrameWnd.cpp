/*
 * Connects a Qt main window to the framework's frame object. FrameWidget turns Qt events into
 * calls on its CFrameWnd, which loads the menu, accelerators and title, routes commands, and
 * manages the bars and the active view. The two hold pointers to each other, so whichever goes
 * first has to cut the link: the widget's destructor reports to the frame, while DestroyWindow
 * makes the widget forget it. LoadFrame has to succeed before a view or bar can be placed.
 */
#include "platform/mfc/FrameWnd.h"

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/ControlText.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameWidget.h"
#include "platform/mfc/Text.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/mfc/WndWidget.h"
#include "platform/win32/WindowsForm.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

FrameWidget::FrameWidget(CFrameWnd* owner) : owner_(owner) {}

FrameWidget::~FrameWidget()
{
    // The pointer is cleared before the call, so nothing triggered by WidgetDestroyed can come
    // back through this half-destroyed widget.
    if (CFrameWnd* owner = std::exchange(owner_, nullptr))
        owner->WidgetDestroyed();
}

void FrameWidget::closeEvent(QCloseEvent* event)
{
    // Qt must not close the window itself: OnClose may refuse, and otherwise destroys the window
    // through DestroyWindow.
    event->ignore();
    if (owner_)
        owner_->OnClose();
}

void FrameWidget::timerEvent(QTimerEvent* event)
{
    if (!owner_)
        return;
    // TimerId translates Qt's timer number into the frame's own; zero is not delivered.
    if (UINT id = owner_->TimerId(event->timerId()))
        owner_->OnTimer(id);
}

void FrameWidget::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (owner_) {
        owner_->SyncHandle();
        CRect client;
        owner_->GetClientRect(&client);
        // The size passed on is that of the client rectangle, not the widget size carried by the
        // event.
        owner_->OnSize(isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED, client.Width(), client.Height());
    }
}

void FrameWidget::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (owner_)
        owner_->SyncHandle();
}

void FrameWidget::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptFileDrag(event);
}

void FrameWidget::dragMoveEvent(QDragMoveEvent* event)
{
    AcceptFileDrag(event);
}

void FrameWidget::dropEvent(QDropEvent* event)
{
    DeliverDroppedFiles(owner_, event);
}

CFrameWnd::CFrameWnd()
{
    MapCommand(ID_VIEW_TOOLBAR, [this] { OnBarCheck(ID_VIEW_TOOLBAR); });
    MapCommand(ID_VIEW_STATUS_BAR, [this] { OnBarCheck(ID_VIEW_STATUS_BAR); });
    MapUpdate(ID_VIEW_TOOLBAR, [this](CCmdUI* ui) { OnUpdateBarMenu(ui); });
    MapUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) { OnUpdateBarMenu(ui); });
}

CFrameWnd::~CFrameWnd() = default;

QMainWindow* CFrameWnd::MainWindow() const
{
    // Null before a window is attached or when the widget is no QMainWindow, which is why callers
    // test the result.
    return qobject_cast<QMainWindow*>(widget_);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd*)
{
    // A frame has one window at a time; loading again requires DestroyWindow first.
    if (widget_)
        return FALSE;
    auto* window = new FrameWidget(this);
    SetHandleStyle(style, 0);
    // Has to precede BuildMenu, which finds the menu bar through the attached widget.
    Attach(window, static_cast<int>(resourceId));
    if (const MenuResource* menu = FindMenuResource(resourceId))
        BuildMenu(*menu);
    accelerators_ = FindAcceleratorResource(resourceId);
    std::string title = FindStringResource(resourceId);
    title = title.substr(0, title.find('\n'));
    window->setWindowTitle(ToQString(title.empty() ? AfxGetAppName() : title));
    window->resize(800, 600);
    // The first frame loaded becomes the main window, before OnCreate, so code called from there
    // can already find it.
    if (!AfxGetMainWnd())
        AfxSetMainWnd(this);
    CREATESTRUCT create{title.c_str(), nullptr, style, 0, 0, 0, 800, 600};
    // A result of -1 rejects the window; DestroyWindow then also withdraws it as main window.
    if (OnCreate(&create) == -1) {
        DestroyWindow();
        return FALSE;
    }
    SyncHandle();
    return TRUE;
}

BOOL CFrameWnd::DestroyWindow()
{
    if (!widget_)
        return FALSE;
    // Without this, deleting the widget would call WidgetDestroyed on a frame that is already
    // tearing itself down. FrameWidget has no Q_OBJECT, hence dynamic_cast rather than
    // qobject_cast.
    if (auto* window = dynamic_cast<FrameWidget*>(widget_))
        window->Forget();
    BOOL destroyed = CWnd::DestroyWindow();
    // These are plain pointers to bars whose window is gone; dropping them keeps UpdateBars and
    // the bar commands away from them.
    toolbars_.clear();
    statusBar_ = nullptr;
    if (AfxGetMainWnd() == this)
        AfxSetMainWnd(nullptr);
    return destroyed;
}

bool CFrameWnd::OnCmdMsg(UINT id, CommandPass pass, CCmdUI* ui)
{
    // The first target to return true ends the search, so a view can take over a command the frame
    // also handles.
    if (view_ && view_->OnCmdMsg(id, pass, ui))
        return true;
    if (OwnCmdMsg(id, pass, ui))
        return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, pass, ui);
}

void CFrameWnd::SetActiveView(CView* view)
{
    view_ = view;
    // QMainWindow takes ownership of its central widget and deletes the one it replaces. A view
    // without a widget is recorded for routing but not shown.
    if (view && view->GetWidget() && MainWindow())
        MainWindow()->setCentralWidget(view->GetWidget());
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return view_ ? view_->GetDocument() : nullptr;
}

void CFrameWnd::EnableDocking(DWORD sides)
{
    dockingSides_ = sides;
}

namespace {

Qt::ToolBarAreas AreasOf(DWORD sides)
{
    Qt::ToolBarAreas areas;
    if (sides & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (sides & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (sides & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    if (sides & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    return areas;
}

} // namespace

void CFrameWnd::DockControlBar(CControlBar* bar, UINT side)
{
    auto* toolbar = bar ? qobject_cast<QToolBar*>(bar->GetWidget()) : nullptr;
    if (!toolbar || !MainWindow())
        return;
    // A side must be allowed by both bar and frame: 0xF000 on the bar and 0x2000 on the frame
    // leave only the top. Both masks start at zero, so EnableDocking belongs before this call on
    // each.
    toolbar->setAllowedAreas(AreasOf(bar->DockingSides() & dockingSides_));
    // With several bits set, bottom wins over left and left over right; no bit, as with the
    // default of 0, means top.
    Qt::ToolBarArea area = side & CBRS_ALIGN_BOTTOM ? Qt::BottomToolBarArea
        : side & CBRS_ALIGN_LEFT                    ? Qt::LeftToolBarArea
        : side & CBRS_ALIGN_RIGHT                   ? Qt::RightToolBarArea
                                                    : Qt::TopToolBarArea;
    MainWindow()->addToolBar(area, toolbar);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (bar && bar->GetWidget())
        bar->GetWidget()->setVisible(show != FALSE);
}

void CFrameWnd::OnBarCheck(UINT id)
{
    QWidget* bar = nullptr;
    if (id == ID_VIEW_STATUS_BAR && statusBar_)
        bar = statusBar_->GetWidget();
    else if (id == ID_VIEW_TOOLBAR)
        for (CToolBar* toolbar : toolbars_)
            if (toolbar->GetDlgCtrlID() == static_cast<int>(AFX_IDW_TOOLBAR) && !bar)
                bar = toolbar->GetWidget();
    if (bar)
        bar->setVisible(!bar->isVisible());
}

void CFrameWnd::OnUpdateBarMenu(CCmdUI* ui)
{
    QWidget* bar = nullptr;
    if (ui->m_nID == ID_VIEW_STATUS_BAR && statusBar_)
        bar = statusBar_->GetWidget();
    else
        for (CToolBar* toolbar : toolbars_)
            if (toolbar->GetDlgCtrlID() == static_cast<int>(AFX_IDW_TOOLBAR) && !bar)
                bar = toolbar->GetWidget();
    ui->Enable(bar != nullptr);
    // isHidden reports the bar's own state, whereas isVisible would also be false while the frame
    // itself is not shown.
    ui->SetCheck(bar && !bar->isHidden());
}

void CFrameWnd::UpdateBars()
{
    for (CToolBar* toolbar : toolbars_)
        toolbar->UpdateButtons(this);
}

void CFrameWnd::OnUpdateFrameTitle()
{
    if (!widget_)
        return;
    CDocument* document = GetActiveDocument();
    std::string title = AfxGetAppName();
    // A document titled "a.txt" in an application named "App" gives "a.txt - App"; an untitled one
    // leaves just "App".
    if (document && !document->GetTitle().empty())
        title = document->GetTitle() + " - " + title;
    SetControlText(widget_, title);
}

void CFrameWnd::SetMessageText(const char* text)
{
    // Qt creates the status bar here if the window has none yet. Null text is shown as an empty
    // message.
    if (MainWindow())
        MainWindow()->statusBar()->showMessage(ToQString(ShownFormOf(text ? text : "")));
}

void CFrameWnd::OnClose()
{
    CDocument* document = GetActiveDocument();
    // Asked before anything is torn down, so a refusal leaves document and window as they were.
    if (document && !document->SaveModified())
        return;
    if (document)
        document->OnCloseDocument();
    DestroyWindow();
}

void CFrameWnd::OnDropFiles(const std::vector<std::string>& files)
{
    if (CWinApp* app = AfxGetApp(); app && !files.empty())
        app->OpenDocumentFile(WindowsFormOf(files.front()).c_str());
}
