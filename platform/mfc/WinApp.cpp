#include "platform/mfc/Wnd.h"

namespace {
CWnd* g_mainWnd = nullptr;
}

CWnd* AfxGetMainWnd()
{
    return g_mainWnd;
}

void AfxSetMainWnd(CWnd* window)
{
    g_mainWnd = window;
}
