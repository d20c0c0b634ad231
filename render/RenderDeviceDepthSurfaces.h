#pragma once

// A depth-stencil surface of the device's depth and stencil bit counts; slot or -1.
int rdCreateDepthSurface(int width, int height);
void rdReleaseDepthSurface(int slot);
void rdReleaseAllDepthSurfaces();
