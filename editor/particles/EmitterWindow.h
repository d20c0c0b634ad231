#pragma once
#include "platform/mfc/Wnd.h"

// The "Particle Systems" tool window.
class CEmitterWindow : public CWnd {};

extern CEmitterWindow g_emitterWindow;
