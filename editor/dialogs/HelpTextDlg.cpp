/*
 * Looks up a text resource by number, puts its bytes into an edit control on opening, and switches
 * the editor's auto-focus flag off until the dialog is destroyed, when the earlier value comes
 * back.
 */
#include "editor/dialogs/HelpTextDlg.h"

#include "editor/app/EditorCore.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Resources.h"

#include <string>

CHelpTextDlg::CHelpTextDlg(UINT resourceNumber, CWnd* owner)
    : CDialog(IDD_HELPTEXT, owner), resourceNumber_(static_cast<std::uint16_t>(resourceNumber))
{
}

void CHelpTextDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_HELP_TEXT, m_text);
}

BOOL CHelpTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    savedAutoFocus_ = g_editorCore.autoFocus;
    g_editorCore.autoFocus = 0;
    // A missing resource shows an empty text.
    std::string text;
    // The resource's size, not a terminator, sets the length here; c_str() below then supplies the
    // closing NUL.
    if (const DataResource* resource = FindDataResource("HelpText", resourceNumber_))
        text.assign(reinterpret_cast<const char*>(resource->bytes.data()), resource->bytes.size());
    m_text.SetWindowText(text.c_str());
    return TRUE;
}

void CHelpTextDlg::OnDestroy()
{
    g_editorCore.autoFocus = savedAutoFocus_;
    CDialog::OnDestroy();
}
