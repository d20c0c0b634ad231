#include "platform/mfc/CommandIds.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Text.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

void CControlBar::EnableDocking(DWORD sides)
{
    dockingSides_ = sides;
    if (auto* toolbar = qobject_cast<QToolBar*>(widget_))
        toolbar->setMovable(sides != 0);
}

BOOL CToolBar::CreateEx(CFrameWnd* frame, DWORD, DWORD style, const RECT&, UINT id)
{
    if (!frame || !frame->MainWindow() || widget_)
        return FALSE;
    auto* toolbar = new QToolBar(frame->MainWindow());
    toolbar->setObjectName(QStringLiteral("ToolBar%1").arg(frame->toolbarCount_++));
    toolbar->setFloatable(true);
    toolbar->setMovable(style & CBRS_GRIPPER);
    SetHandleStyle(style, 0);
    Attach(toolbar, static_cast<int>(id));
    frame->MainWindow()->addToolBar(Qt::TopToolBarArea, toolbar);
    frame->toolbars_.push_back(this);
    toolbar->setVisible(style & WS_VISIBLE);
    return TRUE;
}

QToolBar* CToolBar::Bar() const
{
    return qobject_cast<QToolBar*>(widget_);
}

BOOL CToolBar::LoadToolBar(UINT resourceId)
{
    QToolBar* toolbar = Bar();
    const ToolbarResource* resource = FindToolbarResource(resourceId);
    if (!toolbar || !resource)
        return FALSE;
    CBitmap images;
    images.LoadBitmap(resourceId);
    toolbar->clear();
    actions_.clear();
    toolbar->setIconSize(QSize(resource->buttonWidth, resource->buttonHeight));
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromWidget(toolbar->parentWidget()));
    int image = 0;
    for (UINT id : resource->buttons) {
        if (id == ID_SEPARATOR) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = toolbar->addAction(QString());
        action->setProperty("commandId", id);
        if (!images.image.isNull()) {
            QImage picture = images.image.copy(image * resource->buttonWidth, 0, resource->buttonWidth,
                                               resource->buttonHeight);
            action->setIcon(QIcon(QPixmap::fromImage(picture)));
        }
        ++image;
        std::string texts = FindStringResource(id);
        size_t newline = texts.find('\n');
        action->setStatusTip(ToQString(texts.substr(0, newline)));
        action->setToolTip(ToQString(newline == std::string::npos ? std::string() : texts.substr(newline + 1)));
        if (frame)
            QObject::connect(action, &QAction::triggered, toolbar, [frame, id](bool) {
                frame->ExecuteCommand(id);
                frame->UpdateBars();
            });
        actions_.push_back(action);
    }
    return TRUE;
}

void CToolBar::UpdateButtons(CFrameWnd* frame)
{
    for (QAction* action : actions_) {
        CCmdUI state(action->property("commandId").toUInt());
        state.DoUpdate(frame, true);
        action->setEnabled(state.enabled);
        action->setCheckable(state.checkChanged || action->isCheckable());
        QSignalBlocker quiet(action);
        action->setChecked(state.check > 0);
    }
}

int CToolBar::GetCount() const
{
    QToolBar* toolbar = Bar();
    return toolbar ? static_cast<int>(toolbar->actions().size()) : 0;
}

UINT CToolBar::GetItemID(int index) const
{
    QToolBar* toolbar = Bar();
    if (!toolbar || index < 0 || index >= toolbar->actions().size())
        return 0;
    QAction* action = toolbar->actions()[index];
    return action->isSeparator() ? ID_SEPARATOR : action->property("commandId").toUInt();
}
