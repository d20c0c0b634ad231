// The frame's menu bar from a MENU resource, and its update pass.
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Text.h"
#include "platform/mfc/WinApp.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr const char* CommandProperty = "commandId";

void SetCommand(QAction* action, UINT id)
{
    action->setProperty(CommandProperty, id);
}

UINT CommandOf(const QAction* action)
{
    return action->property(CommandProperty).toUInt();
}

// "&1 path" entries in place of the recent-file item, as many as the list
// holds; the item itself, disabled, when the list is empty.
void FillRecentFiles(QMenu* menu, CFrameWnd* frame)
{
    CRecentFileList* list = AfxGetApp() ? AfxGetApp()->RecentFiles() : nullptr;
    QAction* placeholder = nullptr;
    for (QAction* action : menu->actions()) {
        UINT id = CommandOf(action);
        if (id > ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST) {
            menu->removeAction(action);
            action->deleteLater();
        } else if (id == ID_FILE_MRU_FILE1) {
            placeholder = action;
        }
    }
    if (!placeholder)
        return;
    if (!placeholder->property("emptyText").isValid())
        placeholder->setProperty("emptyText", placeholder->text());
    if (!list || list->Files().empty()) {
        placeholder->setText(placeholder->property("emptyText").toString());
        placeholder->setEnabled(false);
        return;
    }
    QAction* after = placeholder;
    const auto& files = list->ShownFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        QString text = QStringLiteral("&%1 ").arg(i + 1) + ToQString(files[i]).replace(u'&', QStringLiteral("&&"));
        QAction* entry = placeholder;
        if (i > 0) {
            entry = new QAction(text, menu);
            SetCommand(entry, ID_FILE_MRU_FILE1 + static_cast<UINT>(i));
            QObject::connect(entry, &QAction::triggered, menu, [frame, id = CommandOf(entry)] { frame->ExecuteCommand(id); },
                             Qt::QueuedConnection);
            QList<QAction*> actions = menu->actions();
            qsizetype at = actions.indexOf(after);
            menu->insertAction(at + 1 < actions.size() ? actions[at + 1] : nullptr, entry);
        }
        entry->setText(text);
        entry->setEnabled(true);
        after = entry;
    }
}

} // namespace

void CFrameWnd::BuildMenu(const MenuResource& resource)
{
    QMenuBar* bar = MainWindow()->menuBar();
    std::vector<QMenu*> open; // the popup of each depth
    for (const MenuItemResource& item : resource.items) {
        open.resize(static_cast<size_t>(item.depth));
        QString text = ToQString(item.text);
        if (item.flags & MF_POPUP) {
            QMenu* popup = open.empty() ? bar->addMenu(text) : open.back()->addMenu(text);
            QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] { OnMenuAboutToShow(popup); });
            open.push_back(popup);
            continue;
        }
        if (open.empty())
            continue; // a command on the bar itself is not used
        QMenu* menu = open.back();
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(text);
        SetCommand(action, item.id);
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        if (item.flags & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        action->setStatusTip(ToQString(std::string(CommandPrompt(item.id))));
        // posted, as Win32 does: a command may destroy the menu (Exit) while
        // Qt is still in the menu's key or mouse handler
        QObject::connect(action, &QAction::triggered, menu, [this, id = item.id] { ExecuteCommand(id); },
                         Qt::QueuedConnection);
    }
}

void CFrameWnd::OnMenuAboutToShow(QMenu* menu)
{
    FillRecentFiles(menu, this);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu()) {
            // a popup entry is asked for under the id of its first item
            QList<QAction*> items = sub->actions();
            if (!items.empty() && CommandOf(items.front())) {
                CCmdUI state(CommandOf(items.front()));
                if (state.DoUpdate(this, true))
                    action->setEnabled(state.enabled);
                else
                    action->setEnabled(true);
            }
            continue;
        }
        UINT id = CommandOf(action);
        if (id == 0 || (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST))
            continue;
        CCmdUI state(id);
        state.DoUpdate(this, true);
        action->setEnabled(state.enabled);
        if (state.checkChanged) {
            // an unchecked item shows no mark at all, as in a Win32 menu
            action->setCheckable(state.check > 0);
            action->setChecked(state.check > 0);
        }
        if (state.textChanged)
            action->setText(ToQString(state.text));
    }
}
