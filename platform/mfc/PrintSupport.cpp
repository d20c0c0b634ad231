// Printing the view and the printer set-up, over Qt's print support.
#include "platform/mfc/CommonDialogHost.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WindowManagerHints.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// The page set up by Print Setup, kept for the run.
QPageLayout& PageLayout()
{
    // Starts out invalid, which leaves a printer's own defaults in force until a set-up is
    // accepted.
    static QPageLayout layout;
    return layout;
}

void ApplyPageLayout(QPrinter& printer)
{
    if (PageLayout().isValid())
        printer.setPageLayout(PageLayout());
}

QWidget* MainWidget()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetWidget() : nullptr;
}

} // namespace

// Runs the view's normal drawing once with the printer as its target and starts no further page
// itself. The painter is declared before the device context, so it outlives it, and its destructor
// finishes the job.
void CView::PrintOn(QPrinter& printer)
{
    QPainter painter(&printer);
    // The painter stays inactive when the printer cannot be opened; nothing is drawn then.
    if (!painter.isActive())
        return;
    CDC dc(&painter);
    OnDraw(&dc);
}

void CView::OnFilePrint()
{
    QPrinter printer;
    ApplyPageLayout(printer);
    // An installed host takes the place of the dialog, and its refusal ends the command without
    // printing.
    if (CommonDialogHost* host = GetCommonDialogHost()) {
        if (host->ChoosePrint(PrintDialogKind::Print, printer))
            PrintOn(printer);
        return;
    }
    QPrintDialog dialog(&printer, MainWidget());
    KeepAboveTopmostWindows(&dialog);
    if (dialog.exec() == QDialog::Accepted)
        PrintOn(printer);
}

// Prints without asking, on the default printer and with the page layout kept from the set-up.
void CView::OnFilePrintDirect()
{
    QPrinter printer;
    ApplyPageLayout(printer);
    PrintOn(printer);
}

void CView::OnFilePrintPreview()
{
    QPrinter printer;
    ApplyPageLayout(printer);
    if (CommonDialogHost* host = GetCommonDialogHost()) {
        if (host->ChoosePrint(PrintDialogKind::Preview, printer))
            PrintOn(printer);
        return;
    }
    QPrintPreviewDialog preview(&printer, MainWidget());
    // The preview asks for its pages whenever it needs them, for instance after a change of
    // orientation, so the view's drawing may run several times and must give the same result each
    // time.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { PrintOn(*target); });
    KeepAboveTopmostWindows(&preview);
    // Blocks until the preview closes, which keeps the local printer and the captured view valid
    // for the callback.
    preview.exec();
}

void CWinApp::OnFilePrintSetup()
{
    QPrinter printer;
    ApplyPageLayout(printer);
    bool accepted = false;
    if (CommonDialogHost* host = GetCommonDialogHost()) {
        accepted = host->ChoosePrint(PrintDialogKind::PageSetup, printer);
    } else {
        QPageSetupDialog dialog(&printer, MainWidget());
        KeepAboveTopmostWindows(&dialog);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // Cancelling leaves the kept layout as it was. Only the layout is carried over; a later print
    // starts with a fresh printer object.
    if (accepted)
        PageLayout() = printer.pageLayout();
}
