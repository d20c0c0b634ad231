#pragma once
// The scene renderer on the OpenGL backend over a headless window, for the
// drawing benchmarks; null (the reason on stderr) when no device starts.
#include "effects/scene/SceneRenderer.h"
#include "platform/d3d8/Backend.h"

#include <cstdio>
#include <memory>
#include <string>

inline std::unique_ptr<SceneRenderer> OpenGLSceneRenderer(HWND window)
{
    std::string error;
    if (!InstallDirect3DBackend(Direct3DBackend::OpenGL, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    auto renderer = std::make_unique<SceneRenderer>(window);
    if (!renderer->deviceReady)
        return nullptr;
    return renderer;
}
