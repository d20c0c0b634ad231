#include "editor/uv/UvCalls.h"

// Centring arrives with the 3D view's picking.
void CenterViewOnSelection() {}

// Remapping arrives with the projection remap commands.
void RemapSelectedProjections(const Vector3&, const Vector3&) {}
