#pragma once
#include "render/TextureRecord.h"

// Renders into level 0 of a texture (of the given face for a cube map) with
// a depth surface of the table; false for a bad handle or slot or when the
// device refuses. On success the current pair becomes the previous one.
bool rdSetRenderTargetTexture(TextureHandle handle, int depthSurface, int cubeFace);
// Back to the back buffer, or to the previous pair.
void rdRestoreRenderTarget(bool toBackBuffer);
