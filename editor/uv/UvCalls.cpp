#include "editor/uv/UvCalls.h"

// Centring arrives with the 3D view's picking.
void CenterViewOnSelection() {}

// Remapping arrives with the projection remap commands.
void RemapSelectedProjections(const Vector3&, const Vector3&) {}

// The functions window's read-outs, switches and docking arrive with it.
void UpdateFunctionWindowCursorInfo() {}
void CenterViewOnSelectedProjections() {}
bool IsFunctionWindowDocked()
{
    return false;
}
