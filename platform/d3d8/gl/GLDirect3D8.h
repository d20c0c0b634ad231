#pragma once
#include "platform/d3d8/recording/RecordingDirect3D8.h"

#include <string>

// The OpenGL backend's Direct3D object: the recording object's adapter, mode
// and format answers (one adapter, named after the GL renderer), without a
// call log, making OpenGL devices.
class GLDirect3D8 : public RecordingDirect3D8 {
public:
    using RecordingDirect3D8::RecordingDirect3D8;

protected:
    IDirect3DDevice8* NewDevice(UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                                const D3DPRESENT_PARAMETERS& parameters) override;
};

// A Direct3D object on OpenGL, or null with the reason in `error` when no
// EGL display or OpenGL 3.3 context can be had.
IDirect3D8* CreateGLDirect3D8(std::string& error);
