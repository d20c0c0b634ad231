#pragma once
#include "platform/d3d8/Types.h"

// Every render and texture-stage state goes through these setters: the caches
// drop what the device already holds and replay what was set after a reset.
// A cached write sends the value unless the entry is valid and equal.

void rdSetRenderState(DWORD state, DWORD value); // state below 256
void rdForceRenderState(DWORD state, DWORD value);
void rdSetZEnable(DWORD value);
void rdSetFillMode(DWORD mode);
void rdSetZWriteEnable(DWORD enable);
void rdSetLighting(DWORD enable);
void rdSetColorVertex(DWORD enable);
// Source 0 or the pair (ONE, ZERO) switches blending off.
void rdSetBlendMode(DWORD source, DWORD destination);

// Texture-stage setters ignore a stage of 8 or more.
void rdSetColorOp(DWORD operation, DWORD argument1, DWORD argument2, DWORD stage);
void rdSetAlphaOp(DWORD operation, DWORD argument1, DWORD argument2, DWORD stage);
void rdSetTextureAddressUV(DWORD u, DWORD v, DWORD stage);
void rdSetTextureAddressUVW(DWORD u, DWORD v, DWORD w, DWORD stage);
void rdSetTextureFilter(DWORD minification, DWORD magnification, DWORD mipFilter, DWORD stage);
void rdSetTextureTransformFlags(DWORD count, bool projected, DWORD stage);
void rdSetTextureStageState(DWORD stage, DWORD type, DWORD value);
void rdForceTextureStageState(DWORD stage, DWORD type, DWORD value);

// Clears every valid bit (first device creation).
void rdiInvalidateStateCaches();
// Sends every valid cached state again, render states first, then stage 0 to 7.
void rdiReplayStateCaches();
