#pragma once
#include "platform/d3d8/Types.h"

// Releases the default-pool resources, resets the device with the saved
// present parameters and recreates them; false when the Reset or a
// recreation failed (a resource that did not come back has no pointer).
bool rdResetDevice();
// Resets the device into windowed or full-screen presentation at this size.
void rdSwitchMode(int width, int height, int bitsPerPixel, int refreshRate, bool windowed);

// The two halves of a reset. Release keeps the records and clears their
// pointers; restore recreates them empty in the same slots and sends the
// cached states and the three main transforms again.
void rdiReleaseDefaultPool();
bool rdiRestoreResources();
// Reads the back buffer and its depth surface (no references kept) and makes
// them the current and the previous render-target pair.
void rdiReadBackBufferTarget();
