/*
 * Routes a view's commands and painting: what the view does not handle goes to its document, if it
 * has one, and a paint request ends in OnDraw.
 */
#include "platform/mfc/View.h"

#include "platform/mfc/DC.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Document.h"

bool CView::OnCmdMsg(UINT id, CommandPass pass, CCmdUI* ui)
{
    if (OwnCmdMsg(id, pass, ui))
        return true;
    return document_ && document_->OnCmdMsg(id, pass, ui);
}

void CView::MapPrintCommands()
{
    // The handlers take effect only in a view that calls this.
    MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    MapCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}
