#pragma once
#include "platform/mfc/Resources.h"
#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

class CWnd;

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// One entry of a popup menu.
struct PopupMenuItem {
    UINT flags = MF_STRING; // MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    UINT id = 0;
    std::string text;
};

// Whoever shows popup menus: Qt's menus by default, a scripted host in
// tests. The answer is the chosen item's id, 0 when the menu was dismissed.
class PopupMenuHost {
public:
    virtual ~PopupMenuHost() = default;
    virtual UINT Track(const std::vector<PopupMenuItem>& items, POINT screen, CWnd* owner) = 0;
};

// Installs a host (null: Qt's menus again); returns the previous one.
PopupMenuHost* SetPopupMenuHost(PopupMenuHost* host);

// A popup menu built by code.
class CMenu {
public:
    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT flags, UINT id = 0, const char* text = nullptr);
    // Shows the menu at a screen point. With TPM_RETURNCMD the chosen id
    // comes back (0 for none); otherwise the window carries out the command
    // and the result is non-zero when one was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* window);
    const std::vector<PopupMenuItem>& Items() const { return items_; }

private:
    std::vector<PopupMenuItem> items_;
};
