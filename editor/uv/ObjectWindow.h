#pragma once
#include "platform/mfc/Wnd.h"

// The "Objects" tool window: the list of scene records. Its current row is
// the editor's current object index.
class CObjectWindow : public CWnd {
public:
    int currentRow = 1;
};

extern CObjectWindow g_objectWindow;
