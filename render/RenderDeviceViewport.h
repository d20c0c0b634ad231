#pragma once

// Sets the viewport (x -1: the whole back buffer, the other values ignored);
// the current viewport becomes the previous one.
void rdSetViewport(int x, int y, int width, int height);
// Sets the previous viewport, so that the two swap.
void rdRestoreViewport();
void rdGetViewport(int* x, int* y, int* width, int* height);
