#pragma once
#include "platform/d3d8/Types.h"
#include "render/RenderDeviceState.h"

// Creates the Direct3D object and fills the adapter table; false when
// Direct3D cannot be created or no adapter offers the hardware device type.
bool rdInitialize();
// Makes an adapter current; false, with nothing changed, for an index out of range.
bool rdSelectAdapter(int index);
// Index in the current adapter's mode list of the first mode with this size
// and refresh rate in R5G6B5 (16 bits per pixel) or X8R8G8B8 (any other); -1 when none.
int rdGetModeIndex(int width, int height, int bitsPerPixel, int refreshRate);
// The depth-stencil format with exactly these bit counts; D3DFMT_UNKNOWN when none.
D3DFORMAT rdiGetZBufferFormat(int depthBits, int stencilBits);
// Creates or replaces the device. Windowed mode ignores bits per pixel and refresh rate.
bool rdSetMode(HWND window, int width, int height, int bitsPerPixel, int refreshRate, int depthBits,
               int stencilBits, bool windowed, DWORD vertexProcessing);
// Releases every resource, the device and the Direct3D object.
void rdShutdown();

// Options read by the next rdSetMode or mode switch.
void rdSetSwapEffect(DWORD value);
void rdSetAlphaBackBuffer(bool flag);
void rdSetMultiSampleType(DWORD type);
void rdSetDeviceCallbacks(DeviceCallback restore, DeviceCallback release);
