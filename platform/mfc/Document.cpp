/*
 * Keeps a document's title, path and modified flag in step as it is created, opened, saved and
 * closed. The base handlers do no file input or output: they empty the contents through
 * DeleteContents and reset the flag, leaving reading and writing to overrides. Title changes are
 * passed to the application, and content changes to the one attached view.
 */
#include "platform/mfc/Document.h"

#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/MessageBox.h"

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    path_.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char*)
{
    // The path stays as it was here; the document template stores the new one through SetPathName
    // after success.
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char*)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    std::string name = title_.empty() ? std::string("Untitled") : title_;
    std::string question = "Save changes to " + name + "?";
    CWnd* main = AfxGetMainWnd();
    switch (MessageBoxA(main ? main->GetSafeHwnd() : nullptr, question.c_str(), AfxGetAppName(),
                        MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return path_.empty() ? FALSE : OnSaveDocument(path_.c_str());
    default: return TRUE;
    }
}

void CDocument::OnCloseDocument()
{
    DeleteContents();
}

void CDocument::SetTitle(const char* title)
{
    title_ = title ? title : "";
    if (CWinApp* app = AfxGetApp())
        app->UpdateFrameTitle();
}

void CDocument::SetPathName(const char* path, BOOL addToRecentFiles)
{
    path_ = path ? path : "";
    // Either separator counts: "maps\a.txt" gives the title "a.txt", and a path without one is its
    // own title.
    size_t slash = path_.find_last_of("\\/");
    SetTitle(slash == std::string::npos ? path_.c_str() : path_.c_str() + slash + 1);
    if (addToRecentFiles)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(path_.c_str());
}

void CDocument::UpdateAllViews(CView* sender)
{
    // A sender is not called back about its own change; a null sender means the view is updated.
    if (view_ && view_ != sender)
        view_->OnUpdate(sender);
}
