#pragma once
#include "platform/d3d8/Types.h"

// Results of rdBeginFrame.
enum : int {
    kFrameReady = 0,
    kFrameDeviceLost = -1,  // nothing done; try again later
    kFrameWasReset = -2,    // the device was reset and the frame is ready
    kFrameSceneFailed = -3, // BeginScene failed
    kFrameInactive = -4,
};

// Starts a frame: notices and resets a lost device, clears and begins the
// scene. Clear flags are D3DCLEAR_ bits or -1 for the default.
int rdBeginFrame(int clearFlags);
// Unbinds the texture stages, ends the scene, presents and updates the statistics.
void rdEndFrame();
// Records a pair for the next present; ignored when 32 pairs are recorded.
void rdAddPresentRect(const RECT& source, const RECT& dest);
void rdClear(D3DCOLOR colour, float z, DWORD stencil, DWORD flags, const D3DRECT* rect);
// The colour buffer is cleared by default exactly when the colour's alpha byte is 0.
void rdSetClearColor(D3DCOLOR argb);
void rdSetActive(bool flag);
