#pragma once
#include "platform/mfc/Wnd.h"

#include <cstdint>
#include <string>

struct DialogResource;
class CDataExchange;

using INT_PTR = std::intptr_t;

// A dialog made from a template of the resource script: modal (DoModal) or
// modeless (Create). Enter clicks the default button (or OK), Escape and the
// close box mean Cancel; OnOK and OnCancel decide what that does.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void MapDialogRect(RECT* rect) const;
    void GotoDlgCtrl(CWnd* control);
    BOOL DestroyWindow() override;

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange*) {}

    void OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result) override;
    // Enter and Escape inside the dialog.
    bool OnDialogKey(UINT key) override;
    void OnClose() override;

    UINT TemplateId() const { return templateId_; }
    bool IsModal() const { return loop_ != nullptr; }

private:
    BOOL CreateFromTemplate(bool modal);
    UINT templateId_;
    CWnd* parentWnd_;
    int result_ = 0;
    class QEventLoop* loop_ = nullptr;
};
