/*
 * Builds toolbars from resources and keeps their buttons in step with the commands. CreateEx makes
 * the QToolBar and registers it with the frame, then LoadToolBar fills it, cutting the icons out
 * of one strip bitmap. A click runs the command through the frame, and UpdateButtons asks the
 * command handlers for each button's state. Each action carries its command id in the "commandId"
 * property, which the later methods read back.
 */
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/ResourceImages.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/Text.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <vector>

namespace {

// The toolbar's bitmap at 1x and, when it is a drawing, also at 2x for HiDPI
// screens.
std::vector<QImage> ButtonStrips(UINT resourceId)
{
    std::vector<QImage> strips;
    const DataResource* data = FindDataResource("BITMAP", resourceId);
    if (!data)
        return strips;
    for (qreal scale : {1.0, 2.0}) {
        QImage strip = DecodeResourceImage(data->bytes, scale);
        // A format other than SVG decodes at ratio 1 whatever the scale, so the second pass drops
        // it instead of adding the same strip twice.
        if (!strip.isNull() && strip.devicePixelRatio() == scale)
            strips.push_back(strip);
    }
    return strips;
}

// Button `index` cut out of each strip.
QIcon ButtonIcon(const std::vector<QImage>& strips, QSize button, int index)
{
    QIcon icon;
    for (const QImage& strip : strips) {
        const qreal ratio = strip.devicePixelRatio();
        // The cell is measured in the strip's real pixels. Button 2 of 16 by 15 at ratio 2 starts
        // at x = 64 and is 32 by 30.
        const QRect cell(qRound(index * button.width() * ratio), 0, qRound(button.width() * ratio),
                         qRound(button.height() * ratio));
        // A strip too short for this index adds nothing; if no strip has the cell, the icon stays
        // empty.
        if (strip.rect().contains(cell))
            icon.addPixmap(QPixmap::fromImage(strip.copy(cell)));
    }
    return icon;
}

} // namespace

void CControlBar::EnableDocking(DWORD sides)
{
    // The sides are stored, but the widget only learns whether it can be moved at all.
    dockingSides_ = sides;
    if (auto* toolbar = qobject_cast<QToolBar*>(widget_))
        toolbar->setMovable(sides != 0);
}

BOOL CToolBar::CreateEx(CFrameWnd* frame, DWORD, DWORD style, const RECT&, UINT id)
{
    // Needs a frame whose main window exists, and creates the widget only once.
    if (!frame || !frame->MainWindow() || widget_)
        return FALSE;
    auto* toolbar = new QToolBar(frame->MainWindow());
    // The frame's counter makes the names differ: ToolBar0, ToolBar1 and so on. QMainWindow
    // identifies toolbars by object name when it saves and restores its layout.
    toolbar->setObjectName(QStringLiteral("ToolBar%1").arg(frame->toolbarCount_++));
    toolbar->setFloatable(true);
    toolbar->setMovable(style & CBRS_GRIPPER);
    // a button's tooltip shows while another window of the editor is active
    // (a tool window usually is), docked or floating
    toolbar->setAttribute(Qt::WA_AlwaysShowToolTips);
    frame->MainWindow()->setAttribute(Qt::WA_AlwaysShowToolTips);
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
    const std::vector<QImage> strips = ButtonStrips(resourceId);
    const QSize button(resource->buttonWidth, resource->buttonHeight);
    // The widget and actions_ are emptied together, so UpdateButtons cannot meet a button of the
    // earlier toolbar.
    toolbar->clear();
    actions_.clear();
    toolbar->setIconSize(button);
    // Null when the parent is not a CFrameWnd; the buttons are then made without a click handler.
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromWidget(toolbar->parentWidget()));
    int image = 0;
    for (UINT id : resource->buttons) {
        if (id == ID_SEPARATOR) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = toolbar->addAction(QString());
        action->setProperty("commandId", id);
        // Separators take no picture, so image counts buttons only: in {A, separator, B}, B uses
        // cell 1.
        action->setIcon(ButtonIcon(strips, button, image++));
        action->setStatusTip(ToQString(std::string(CommandPrompt(id))));
        action->setToolTip(ToQString(std::string(CommandTooltip(id))));
        if (frame)
            QObject::connect(action, &QAction::triggered, toolbar, [frame, id](bool) {
                frame->ExecuteCommand(id);
                // The bars are refreshed at once, so a command that changes a state shows it
                // without waiting for the idle update.
                frame->UpdateBars();
            });
        actions_.push_back(action);
    }
    return TRUE;
}

// Asks the frame about each command through a CCmdUI and copies the answer to the button;
// separators are not in actions_.
void CToolBar::UpdateButtons(CFrameWnd* frame)
{
    for (QAction* action : actions_) {
        CCmdUI state(action->property("commandId").toUInt());
        state.DoUpdate(frame, true);
        action->setEnabled(state.enabled);
        // Once a handler has set a check, the button stays checkable, even if a later update does
        // not touch it.
        action->setCheckable(state.checkChanged || action->isCheckable());
        // Keeps setChecked from sending toggled, since this change does not come from the user.
        QSignalBlocker quiet(action);
        action->setChecked(state.check > 0);
    }
}

// Separators count too, so these indexes match GetItemID but not actions_.
int CToolBar::GetCount() const
{
    QToolBar* toolbar = Bar();
    return toolbar ? static_cast<int>(toolbar->actions().size()) : 0;
}

UINT CToolBar::GetItemID(int index) const
{
    QToolBar* toolbar = Bar();
    // An index out of range, or a toolbar not yet created, gives 0.
    if (!toolbar || index < 0 || index >= toolbar->actions().size())
        return 0;
    QAction* action = toolbar->actions()[index];
    return action->isSeparator() ? ID_SEPARATOR : action->property("commandId").toUInt();
}
