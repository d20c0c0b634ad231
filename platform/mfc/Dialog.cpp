/*
 * Builds a dialog window from its template, runs it modally or modelessly, and turns button clicks
 * and keys into OK, Cancel or command handling. DoModal and Create share CreateFromTemplate, then
 * call OnInitDialog to fill the controls before the window is shown. A non-null loop_ marks a
 * running modal dialog; EndDialog clears it and stores result_, which DoModal returns after
 * destroying the window. Enter, Escape and the close box are fed through OnChildNotify as if a
 * button had been clicked, so one set of handlers serves them all.
 */
#include "platform/mfc/Dialog.h"

#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/Text.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/WindowManagerHints.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/mfc/WndWidget.h"
#include "platform/win32/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parentWnd_(parent) {}

// OnInitDialog may destroy the window, which is why widget_ is tested again before showing and for
// the return value. A template without WS_VISIBLE stays hidden until the caller shows it.
BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    templateId_ = templateId;
    parentWnd_ = parent;
    if (!CreateFromTemplate(false))
        return FALSE;
    OnInitDialog();
    const DialogResource* resource = FindDialogResource(templateId_);
    if (widget_ && resource && (resource->style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return widget_ ? TRUE : FALSE;
}

// Fails if the template is unknown or a window already exists. The widget is attached before its
// controls are built, and moved only once its size and frame are known.
BOOL CDialog::CreateFromTemplate(bool modal)
{
    const DialogResource* resource = FindDialogResource(templateId_);
    if (!resource || widget_)
        return FALSE;
    // A modal dialog without a parent falls back to the main window; a modeless one stays without.
    CWnd* parent = parentWnd_ ? parentWnd_ : (modal ? AfxGetMainWnd() : nullptr);
    DWORD style = resource->style;
    DWORD exStyle = resource->exStyle;
    bool child = style & WS_CHILD;
    Qt::WindowFlags flags = Qt::Widget;
    QWidget* qparent = nullptr;
    if (child) {
        qparent = parent ? parent->GetWidget() : nullptr;
    } else {
        flags = TopLevelFlags((exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Dialog, style, exStyle, classStyle_);
        if (parent && parent->GetWidget())
            qparent = parent->GetWidget()->window();
    }
    auto* widget = new WndWidget(this, qparent, flags);
    widget->setAutoFillBackground(true);
    widget->setFont(DialogFont(resource->fontPointSize));
    widget->setWindowTitle(ToQString(resource->caption));
    SetHandleStyle(style, exStyle);
    owner_ = child ? nullptr : parent;
    Attach(widget, 0);
    MakeScrollBars(style);
    BuildDialogControls(widget, *resource);
    QRect area = DialogRectToPixels(resource->x, resource->y, resource->cx, resource->cy);
    if (!(style & WS_THICKFRAME) && !child)
        widget->setFixedSize(area.size());
    // Built from left plus width because QRect::right() is one pixel less than the exclusive right
    // edge a RECT uses.
    CRect rect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    // Template positions count from the parent's client area, while a top-level window is placed
    // in screen coordinates. DS_ABSALIGN means they are screen positions already.
    if (!child && parent && !(style & DS_ABSALIGN))
        parent->ClientToScreen(&rect);
    // The template gives the client size but MoveWindow takes the outer one, so the frame is added
    // on all sides.
    RECT frame = WindowFrame(*m_hWnd);
    MoveWindow(rect.left, rect.top, rect.Width() + frame.left + frame.right, rect.Height() + frame.top + frame.bottom,
               FALSE);
    if (style & DS_CENTER)
        CenterWindow();
    if (modal) {
        widget->setWindowModality(Qt::ApplicationModal);
        KeepAboveTopmostWindows(widget);
    }
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!CreateFromTemplate(true))
        return -1;
    // The result and loop_ are set before OnInitDialog, so an EndDialog call made there keeps its
    // result and, by clearing loop_, prevents the loop from starting.
    result_ = IDCANCEL;
    QEventLoop loop;
    loop_ = &loop;
    OnInitDialog();
    // OnInitDialog may already have ended the dialog
    if (widget_ && loop_) {
        ShowWindow(SW_SHOW);
        loop.exec(QEventLoop::DialogExec);
    }
    // Cleared before DestroyWindow, which would otherwise see a running loop and overwrite result_
    // with IDCANCEL. It also points to a local that is about to go away.
    loop_ = nullptr;
    DestroyWindow();
    return result_;
}

// Only hides the window; a modal one is destroyed by DoModal once the loop returns. loop_ is
// cleared before hide(), so a nested call arriving from there cannot exit the loop again.
void CDialog::EndDialog(int result)
{
    result_ = result;
    if (loop_) {
        QEventLoop* loop = loop_;
        loop_ = nullptr;
        if (widget_)
            widget_->hide();
        loop->exit(0);
    } else if (widget_) {
        widget_->hide();
    }
}

BOOL CDialog::DestroyWindow()
{
    if (loop_)
        EndDialog(IDCANCEL);
    return CWnd::DestroyWindow();
}

// Turns the exception from a failed exchange into FALSE. Members exchanged before the failure keep
// their new values.
BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::MapDialogRect(RECT* rect) const
{
    QRect area = DialogRectToPixels(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    *rect = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control && control->GetWidget())
        control->GetWidget()->setFocus(Qt::TabFocusReason);
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Control messages get the first chance. OK and Cancel then try a command handler on the dialog
// itself before the virtual OnOK or OnCancel; other clicks go through OnCmdMsg, and what is left
// reaches OnNotify.
void CDialog::OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result)
{
    if (OnControlMsg(id, code, header, result))
        return;
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        if (OwnCmdMsg(id, CommandPass::Execute, nullptr))
            return;
        if (id == IDOK)
            OnOK();
        else
            OnCancel();
        return;
    }
    if (code == BN_CLICKED && OnCmdMsg(id, CommandPass::Execute, nullptr))
        return;
    OnNotify(id, code, header, result);
}

void CDialog::OnClose()
{
    OnChildNotify(IDCANCEL, BN_CLICKED, nullptr, nullptr);
}

// Expects Enter or Escape only: whatever is not Escape is handled as Enter.
bool CDialog::OnDialogKey(UINT key)
{
    if (key == VK_ESCAPE) {
        OnChildNotify(IDCANCEL, BN_CLICKED, nullptr, nullptr);
        return true;
    }
    // Enter: the default push button, else OK
    UINT id = IDOK;
    // The defaultButton property is set when the template's controls are built. A disabled default
    // button is passed over, and the click then goes to IDOK.
    for (QPushButton* button : widget_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->property("defaultButton").toBool() && button->isEnabled()) {
            id = static_cast<UINT>(ControlId(button));
            break;
        }
    }
    OnChildNotify(id, BN_CLICKED, nullptr, nullptr);
    return true;
}
