/*
 * Builds a document, a frame and a view on demand, wires them to each other, then loads either a
 * new document or a file into them. OpenDocumentFile drives this: it settles unsaved changes, has
 * CreateFrame supply whatever is absent, and calls the view's first update only once the document
 * holds its content. The document outlives a closed window and is reused with the next frame.
 */
#include "platform/mfc/DocTemplate.h"

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WindowStyles.h"

#include <QMainWindow>

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, std::function<CDocument*()> makeDocument,
                                       std::function<CFrameWnd*()> makeFrame, std::function<CView*()> makeView)
    : resourceId_(resourceId), makeDocument_(std::move(makeDocument)), makeFrame_(std::move(makeFrame)),
      makeView_(std::move(makeView))
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // Runs while the view and document still exist; the members themselves are released only after
    // this body.
    if (frame_)
        frame_->DestroyWindow();
}

std::string CSingleDocTemplate::GetDocString(int index) const
{
    // Each pass drops one leading part: for "A\nB\nC" and index 1, "B\nC" remains and the result
    // is "B". Too few parts give an empty string.
    std::string text = FindStringResource(resourceId_);
    for (int i = 0; i < index; ++i) {
        size_t newline = text.find('\n');
        if (newline == std::string::npos)
            return {};
        text.erase(0, newline + 1);
    }
    return text.substr(0, text.find('\n'));
}

bool CSingleDocTemplate::CreateFrame()
{
    if (!document_) {
        document_.reset(makeDocument_());
        document_->SetTemplate(this);
    }
    if (frame_ && frame_->GetWidget())
        return true;
    frame_.reset(makeFrame_());
    if (!frame_->LoadFrame(resourceId_)) {
        frame_.reset();
        return false;
    }
    view_.reset(makeView_());
    view_->SetDocument(document_.get());
    document_->SetView(view_.get());
    RECT none{};
    if (!view_->Create(nullptr, WS_CHILD | WS_VISIBLE, none, frame_.get(), AFX_IDW_PANE_FIRST))
        return false;
    // Must follow Create, because the frame takes the view's widget as its central widget.
    frame_->SetActiveView(view_.get());
    return true;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path)
{
    if (document_ && frame_ && frame_->GetWidget() && !document_->SaveModified())
        return nullptr;
    if (!CreateFrame())
        return nullptr;
    if (!path) {
        document_->SetTitle("");
        if (!document_->OnNewDocument())
            return nullptr;
        std::string untitled = GetDocString(1);
        document_->SetTitle(untitled.empty() ? "Untitled" : untitled.c_str());
    } else {
        if (!document_->OnOpenDocument(path))
            return nullptr;
        // Set only after a successful open, so a failed one leaves the former path and title.
        document_->SetPathName(path);
    }
    view_->OnInitialUpdate();
    frame_->OnUpdateFrameTitle();
    return document_.get();
}
