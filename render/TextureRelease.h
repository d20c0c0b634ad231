#pragma once
#include "render/TextureRecord.h"

// Unbinds every texture stage, releases the texture and empties its slot;
// -1 for a handle outside the table or an empty slot.
int rdReleaseTexture(TextureHandle handle);
// Releases every texture; returns how many.
int rdReleaseAllTextures();
