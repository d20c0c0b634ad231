#pragma once
#include "platform/mfc/Menu.h"

#include <deque>
#include <vector>

// A popup-menu host for tests: records every menu's items and answers each
// from the script (an id, or 0 to dismiss). A menu that finds the script
// empty is dismissed and counted; the destructor fails the test then.
class ScriptedPopupMenus : public PopupMenuHost {
public:
    ScriptedPopupMenus();
    ~ScriptedPopupMenus() override;
    ScriptedPopupMenus(const ScriptedPopupMenus&) = delete;
    ScriptedPopupMenus& operator=(const ScriptedPopupMenus&) = delete;

    void Answer(UINT id) { answers_.push_back(id); }
    const std::vector<std::vector<PopupMenuItem>>& Shown() const { return shown_; }
    UINT Track(const std::vector<PopupMenuItem>& items, POINT screen, CWnd* owner) override;

private:
    std::deque<UINT> answers_;
    std::vector<std::vector<PopupMenuItem>> shown_;
    int unexpected_ = 0;
    PopupMenuHost* previous_;
};
