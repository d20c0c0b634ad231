/*
 * Runs the frame's status bar on top of the QStatusBar of its QMainWindow. Create attaches the
 * bar, then SetIndicators builds the panes, and the pane text methods work by index on the result.
 * ids_ and panes_ run in parallel, and a null pane stands for the message area, whose text is the
 * bar's current message.
 */
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/LockKeys.h"
#include "platform/mfc/Text.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

BOOL CStatusBar::Create(CFrameWnd* frame, DWORD style, UINT id)
{
    // The frame's main window must exist already, and a bar that has its widget is not created
    // again.
    if (!frame || !frame->MainWindow() || widget_)
        return FALSE;
    QStatusBar* bar = frame->MainWindow()->statusBar();
    SetHandleStyle(style, 0);
    Attach(bar, static_cast<int>(id));
    frame->statusBar_ = this;
    bar->setVisible(style & WS_VISIBLE);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    auto* bar = qobject_cast<QStatusBar*>(widget_);
    if (!bar || count < 0)
        return FALSE;
    // A second call replaces the earlier labels; null entries are message panes and own no widget.
    for (QLabel* pane : panes_) {
        if (pane) {
            bar->removeWidget(pane);
            delete pane;
        }
    }
    ids_.assign(ids, ids + count);
    panes_.clear();
    for (UINT id : ids_) {
        if (id == ID_SEPARATOR) {
            panes_.push_back(nullptr); // the message pane
            continue;
        }
        std::string text = FindStringResource(id);
        // The lock indicators fall back to fixed labels when the string table has no text for
        // them; other ids get an empty pane.
        if (text.empty())
            text = id == ID_INDICATOR_CAPS ? "CAP" : id == ID_INDICATOR_NUM ? "NUM" : id == ID_INDICATOR_SCRL ? "SCRL" : "";
        auto* pane = new QLabel(ToQString(text), bar);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(pane);
        panes_.push_back(pane);
    }
    // Finds a label through the shared index of ids_ and panes_; null when the indicator was not
    // asked for.
    auto paneOf = [this](UINT id) -> QLabel* {
        for (size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] == id)
                return panes_[i];
        return nullptr;
    };
    // The labels are new after each call, so the lock keys have to be given these ones.
    WatchLockKeys(paneOf(ID_INDICATOR_CAPS), paneOf(ID_INDICATOR_NUM), paneOf(ID_INDICATOR_SCRL));
    std::string idle = FindStringResource(AFX_IDS_IDLEMESSAGE);
    // Shown without a timeout, the message stays until another replaces it.
    bar->showMessage(ToQString(idle.empty() ? std::string("Ready") : idle));
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int index, const char* text)
{
    auto* bar = qobject_cast<QStatusBar*>(widget_);
    if (!bar || index < 0 || index >= static_cast<int>(panes_.size()))
        return FALSE;
    // With ids {ID_SEPARATOR, ID_INDICATOR_CAPS}, index 0 sets the message and index 1 the label.
    if (QLabel* pane = panes_[static_cast<size_t>(index)])
        pane->setText(ToQString(text));
    else
        bar->showMessage(ToQString(text));
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const
{
    auto* bar = qobject_cast<QStatusBar*>(widget_);
    if (!bar || index < 0 || index >= static_cast<int>(panes_.size()))
        return {};
    QLabel* pane = panes_[static_cast<size_t>(index)];
    return FromQString(pane ? pane->text() : bar->currentMessage());
}
