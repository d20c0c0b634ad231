#pragma once
#include "platform/mfc/CmdTarget.h"

#include <string>

class CDocTemplate;
class CView;

// A document: its title, its path, the modified flag and the open, new and
// closing events. Routing hands commands on to nothing further (the frame
// passes them to the application).
class CDocument : public CCmdTarget {
public:
    CDocument() = default;

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* path);
    virtual BOOL OnSaveDocument(const char* path);
    // Asks whether to save a modified document; false cancels the close.
    virtual BOOL SaveModified();
    virtual void DeleteContents() {}
    virtual void OnCloseDocument();
    virtual BOOL IsModified() { return modified_ ? TRUE : FALSE; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified != FALSE; }

    void SetTitle(const char* title);
    const std::string& GetTitle() const { return title_; }
    // Also makes the title the file's name and adds the path to the
    // recent-file list.
    virtual void SetPathName(const char* path, BOOL addToRecentFiles = TRUE);
    const std::string& GetPathName() const { return path_; }
    CDocTemplate* GetDocTemplate() const { return template_; }
    void UpdateAllViews(CView* sender);

    void SetTemplate(CDocTemplate* docTemplate) { template_ = docTemplate; }
    void SetView(CView* view) { view_ = view; }
    CView* GetView() const { return view_; }

private:
    std::string title_;
    std::string path_;
    bool modified_ = false;
    CDocTemplate* template_ = nullptr;
    CView* view_ = nullptr;
};
