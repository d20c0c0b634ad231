/*
 * Builds popup menus as plain item lists and hands them to an exchangeable host to show. The
 * default host turns the list into a Qt menu and answers with the chosen id, which the menu class
 * returns or passes to the window as a command.
 */
#include "platform/mfc/Menu.h"

#include "platform/mfc/Text.h"
#include "platform/mfc/Wnd.h"

#include <QAction>
#include <QMenu>

namespace {

class QtPopupMenus : public PopupMenuHost {
public:
    UINT Track(const std::vector<PopupMenuItem>& items, POINT screen, CWnd* owner) override
    {
        QMenu menu(owner ? owner->GetWidget() : nullptr);
        for (const PopupMenuItem& item : items) {
            if (item.flags & MF_SEPARATOR) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(ToQString(item.text.c_str()));
            action->setData(item.id);
            action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        // Blocks until the menu closes. The chosen action belongs to the local menu, so its id is
        // read before returning.
        QAction* chosen = menu.exec(QPoint(screen.x, screen.y));
        return chosen ? chosen->data().toUInt() : 0;
    }
};

QtPopupMenus g_qtMenus;
PopupMenuHost* g_host = &g_qtMenus;

} // namespace

PopupMenuHost* SetPopupMenuHost(PopupMenuHost* host)
{
    PopupMenuHost* previous = g_host;
    g_host = host ? host : &g_qtMenus;
    // The built-in host is reported as null, so a caller can restore the earlier state by passing
    // the result back in.
    return previous == &g_qtMenus ? nullptr : previous;
}

BOOL CMenu::CreatePopupMenu()
{
    items_.clear();
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, const char* text)
{
    // A std::string must not be built from a null pointer, so missing text, as for a separator,
    // becomes empty.
    items_.push_back({flags, id, text ? text : ""});
    return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* window)
{
    const UINT chosen = g_host->Track(items_, POINT{x, y}, window);
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    // Zero means dismissed, so an item with id 0 never reaches the window as a command.
    if (chosen && window)
        window->ExecuteCommand(chosen);
    return chosen ? TRUE : FALSE;
}
