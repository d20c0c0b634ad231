#pragma once
#include "platform/mfc/Document.h"

// The document: one mesh file. It holds no data of its own; it turns the
// framework's open, save and close events into calls of the editor core.
class CDravolinth2000Doc : public CDocument {
public:
    CDravolinth2000Doc();

    BOOL OnNewDocument() override;
    // Opens the mesh; the title becomes the path, or "<Error opening file>".
    // True in both cases.
    BOOL OnOpenDocument(const char* path) override;
    // Keeps the title OnOpenDocument gave and adds no recent file (the
    // editor core adds a mesh once it is loaded).
    void SetPathName(const char* path, BOOL addToRecentFiles = TRUE) override;
    // The three closing questions; closing always goes on.
    BOOL SaveModified() override;

    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
};
