#pragma once
#include "platform/mfc/Wnd.h"

class CDocument;
class QPrinter;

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

    // The framework's print commands: the print dialog, straight to the
    // printer, and the preview; each page is what OnDraw draws.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

protected:
    // Maps the three print commands to the handlers above.
    void MapPrintCommands();

private:
    void PrintOn(QPrinter& printer);

    CDocument* document_ = nullptr;
};
