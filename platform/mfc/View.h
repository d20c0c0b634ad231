#pragma once
#include "platform/mfc/Wnd.h"

class CDocument;

// The frame's client window, attached to its document: commands reach the
// view first and then its document.
class CView : public CWnd {
public:
    CDocument* GetDocument() const { return document_; }
    void SetDocument(CDocument* document) { document_ = document; }

    bool OnCmdMsg(UINT id, CommandPass pass, CCmdUI* ui) override;
    virtual void OnInitialUpdate() { Invalidate(); }
    virtual void OnUpdate(CView*) { Invalidate(); }
    virtual void OnDraw(CDC*) {}
    void OnPaint() override;

private:
    CDocument* document_ = nullptr;
};
