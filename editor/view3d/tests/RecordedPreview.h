#pragma once
#include "editor/app/WindowLayout.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/scene/SceneRenderer.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "render/RenderDeviceState.h"

#include <cstddef>

// The editor's 3D view as start-up makes it, drawing on the recording
// backend, taken down again at the end.
class RecordedPreview {
public:
    RecordedPreview()
    {
        g_renderDevice = RenderDeviceState{};
        created_ = g_3dViewWindow.CreateAtStart({300, 200, 308, 328, 1});
    }
    ~RecordedPreview()
    {
        g_3dViewWindow.DestroyWindow();
        g_3dViewWindow.renderer.reset(); // the next view opens the device again
        g_renderDevice = RenderDeviceState{};
    }
    RecordedPreview(const RecordedPreview&) = delete;
    RecordedPreview& operator=(const RecordedPreview&) = delete;

    bool Ready() const { return created_ && g_3dViewWindow.renderer && g_3dViewWindow.renderer->deviceReady; }
    // One frame, as a repaint of the view draws it; the object parts it drew.
    std::size_t Frame()
    {
        const std::size_t before = backend_.Log().Count("DrawIndexedPrimitive");
        g_3dViewWindow.RenderFrame();
        return backend_.Log().Count("DrawIndexedPrimitive") - before;
    }

private:
    RecordingBackend backend_;
    bool created_ = false;
};
