#pragma once
#include "foundation/Matrix4.h"

// Shadow transforms, slots 0 WORLD, 1 VIEW, 2 PROJECTION, 3 to 5 WORLD1 to
// WORLD3, 6 to 13 TEXTURE0 to TEXTURE7. Setting always reaches the device.
void rdSetTransform(int slot, const Matrix4& matrix); // slot 14 or more: nothing
const Matrix4* rdGetTransform(int slot);              // slot 14 or more: slot 0
// Moves the near and far planes of the current perspective projection by
// offset; previous (when not null) first receives the unchanged projection.
void rdOffsetProjectionDepth(float offset, Matrix4* previous);
