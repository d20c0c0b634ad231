/*
 * Installs itself as the popup-menu host and answers menus in queue order; the destructor puts the
 * earlier host back, so nested instances must end in reverse order.
 */
#include "testing/QtScriptedPopupMenus.h"

#include <gtest/gtest.h>

ScriptedPopupMenus::ScriptedPopupMenus() : previous_(SetPopupMenuHost(this)) {}

ScriptedPopupMenus::~ScriptedPopupMenus()
{
    SetPopupMenuHost(previous_);
    EXPECT_EQ(unexpected_, 0) << "popup menus shown without a scripted answer";
}

UINT ScriptedPopupMenus::Track(const std::vector<PopupMenuItem>& items, POINT, CWnd*)
{
    shown_.push_back(items);
    if (answers_.empty()) {
        ++unexpected_;
        return 0;
    }
    const UINT id = answers_.front();
    answers_.pop_front();
    return id;
}
