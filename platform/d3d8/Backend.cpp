/*
 * Picks a Direct3D implementation from the environment and installs it: recording as an object
 * held for the process, OpenGL as a factory registered once a trial creation has worked.
 */
#include "platform/d3d8/Backend.h"

#include "platform/d3d8/gl/GLDirect3D8.h"
#include "platform/d3d8/recording/RecordingBackend.h"

#include <cstdlib>
#include <memory>
#include <string_view>

Direct3DBackend ConfiguredDirect3DBackend()
{
    const char* setting = std::getenv("D3D8_BACKEND");
    // Any text but exactly "recording" selects OpenGL.
    return setting && std::string_view(setting) == "recording" ? Direct3DBackend::Recording : Direct3DBackend::OpenGL;
}

bool InstallDirect3DBackend(Direct3DBackend backend, std::string& error)
{
    if (backend == Direct3DBackend::Recording) {
        static std::unique_ptr<RecordingBackend> recording;
        // Destroys the old backend before the new one is built; assignment alone would build the
        // new one first, and both would exist for a moment.
        recording.reset();
        recording = std::make_unique<RecordingBackend>();
        return true;
    }
    // Created just to learn now whether OpenGL works, as the factory below discards its error
    // text.
    IDirect3D8* probe = CreateGLDirect3D8(error);
    if (!probe)
        return false;
    probe->Release();
    SetDirect3DFactory([] {
        std::string ignored;
        return CreateGLDirect3D8(ignored);
    });
    return true;
}
