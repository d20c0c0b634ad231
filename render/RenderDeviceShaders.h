#pragma once
#include "platform/d3d8/Types.h"

// Shaders from assembler text. A source beginning with "@" is the text
// itself; any other names a file holding it. Shaders belong to the device:
// they are not kept in a table and do not come back after a reset.

// A vertex shader for the declaration; a null source gives the fixed
// pipeline with that declaration. The handle, or -1.
int rdCreateVertexShader(const char* source, const DWORD* declaration);
// A pixel shader; the handle, or -1 (also for a null source).
int rdCreatePixelShader(const char* source);
