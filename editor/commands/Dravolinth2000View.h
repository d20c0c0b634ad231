#pragma once
#include "platform/mfc/View.h"

#include <functional>

// The frame's view. It draws nothing: it holds the editor's command map,
// whose update entries all go to the one update rule.
class CDravolinth2000View : public CView {
public:
    CDravolinth2000View();

    // Enables and ticks the command of `ui` by the editor's state.
    void OnUpdateCommand(CCmdUI* ui);

    // Command entries, added by each group of commands (CommandGroups.h).
    void AddCommand(UINT id, std::function<void()> handler) { MapCommand(id, std::move(handler)); }
    void AddCommandRange(UINT first, UINT last, std::function<void(UINT)> handler)
    {
        MapCommandRange(first, last, std::move(handler));
    }

private:
    void MapUpdateEntries();
};
