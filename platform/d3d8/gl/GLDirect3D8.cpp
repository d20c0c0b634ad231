/*
 * Sets up the Direct3D object that runs on OpenGL: with a GL context current, it builds shared
 * recording state with the log off, then hands that state to an object whose NewDevice makes
 * GLDevice instances.
 */
#include "platform/d3d8/gl/GLDirect3D8.h"

#include "platform/d3d8/gl/GLContext.h"
#include "platform/d3d8/gl/GLDevice.h"

#include <cstring>

IDirect3DDevice8* GLDirect3D8::NewDevice(UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                                         const D3DPRESENT_PARAMETERS& parameters)
{
    return new GLDevice(*this, adapter, focusWindow, behaviorFlags, parameters);
}

IDirect3D8* CreateGLDirect3D8(std::string& error)
{
    const GLContextStatus& status = MakeGLContextCurrent();
    if (!status.ready) {
        error = "OpenGL is not available: " + status.error;
        return nullptr;
    }
    auto shared = std::make_shared<RecordingShared>();
    shared->log.SetEnabled(false);
    D3DADAPTER_IDENTIFIER8& id = shared->config.adapters[0].identifier;
    // Copies at most one byte less than the buffer holds, so a longer renderer name is cut.
    std::strncpy(id.Description, status.renderer.c_str(), sizeof id.Description - 1);
    return new GLDirect3D8(shared);
}
