#pragma once
#include "platform/mfc/Wnd.h"

#include <cstdint>

// The "Projections" tool window.
class CProjectionWindow : public CWnd {
public:
    std::uint8_t vectorsDetected = 0;
    int chosenTriangle = -1;
};

extern CProjectionWindow g_projectionWindow;
