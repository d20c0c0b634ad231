#include "editor/uv/UvCalls.h"

// Centring arrives with the 3D view's picking.
void CenterViewOnSelection() {}

// The functions window's read-outs, switches and docking arrive with it.
void UpdateFunctionWindowCursorInfo() {}
void ShowFunctionWindowPixelsPerMeter() {}
void CenterViewOnSelectedProjections() {}
bool IsFunctionWindowDocked()
{
    return false;
}
