#pragma once
#include "platform/mfc/Wnd.h"

// The "Projections" tool window.
class CProjectionWindow : public CWnd {};

extern CProjectionWindow g_projectionWindow;
