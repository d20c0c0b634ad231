#pragma once
#include "platform/mfc/CmdTarget.h"

#include <functional>
#include <memory>
#include <string>

class CDocument;
class CFrameWnd;
class CView;

class CDocTemplate : public CCmdTarget {
public:
    virtual CDocument* OpenDocumentFile(const char* path) = 0;
    virtual CDocument* GetDocument() const = 0;
};

// The one document, frame and view of a single-document program, made on
// first use from the factories and kept for the whole run. The resource id
// names the frame's menu, accelerators and title string
// ("title\nnew name\ntype\nfilter\nextension\nfile type id\nfile type name").
class CSingleDocTemplate : public CDocTemplate {
public:
    CSingleDocTemplate(UINT resourceId, std::function<CDocument*()> makeDocument,
                       std::function<CFrameWnd*()> makeFrame, std::function<CView*()> makeView);
    ~CSingleDocTemplate() override;

    // A new document (null path) or the file: asks the open document
    // whether to save first; null when that is refused or opening fails.
    CDocument* OpenDocumentFile(const char* path) override;
    CDocument* GetDocument() const override { return document_.get(); }
    CFrameWnd* GetFrame() const { return frame_.get(); }
    UINT ResourceId() const { return resourceId_; }
    // Part n of the template string.
    std::string GetDocString(int index) const;

private:
    bool CreateFrame();
    UINT resourceId_;
    std::function<CDocument*()> makeDocument_;
    std::function<CFrameWnd*()> makeFrame_;
    std::function<CView*()> makeView_;
    std::unique_ptr<CDocument> document_;
    std::unique_ptr<CFrameWnd> frame_;
    std::unique_ptr<CView> view_;
};
