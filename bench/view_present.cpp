// Presenting a frame of the textured crate into the 3D view's 461 x 461
// window under X11, against a bare clear and swap of the same window surface.
// The frame is drawn once; each iteration presents it again (the device's
// Present: the back buffer drawn into the window's surface, and the swap).
// Without an X display the program runs itself on a desktop of its own
// (tools/desktop-session).
//
// The window surface is cleared and swapped once before anything is
// measured: until then the software driver showed only the top-left
// 160 x 160 pixels of each present, which cost a third of a whole one.
#include "CratePreview.h"
#include "LastingScene.h"
#include "platform/d3d8/Device.h"
#include "render/RenderDeviceState.h"
#include "testing/BenchmarkRatio.h"

#include <QApplication>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSide = 461;
constexpr const char* kDesktopSession = DESKTOP_SESSION;
constexpr const char* kTarget = "<= 1.1";

// The window surface the presents left current, bound for drawing while this
// lives; the device's framebuffer is bound again after.
class WindowFramebuffer {
public:
    WindowFramebuffer() : display_(eglGetCurrentDisplay()), surface_(eglGetCurrentSurface(EGL_DRAW))
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &device_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~WindowFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(device_)); }
    WindowFramebuffer(const WindowFramebuffer&) = delete;
    WindowFramebuffer& operator=(const WindowFramebuffer&) = delete;

    void ClearAndSwap()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        eglSwapBuffers(display_, surface_);
    }

private:
    EGLDisplay display_;
    EGLSurface surface_;
    GLint device_ = 0;
};

struct Scene {
    CratePreview preview;

    bool Open()
    {
        if (!preview.Open({100, 100, kSide, kSide, 1}))
            return false;
        // the client area square at kSide
        CRect outer, client;
        preview.view.GetWindowRect(&outer);
        preview.view.GetClientRect(&client);
        preview.view.MoveWindow(100, 100, kSide + outer.Width() - client.Width(),
                                kSide + outer.Height() - client.Height(), TRUE);
        preview.view.RenderFrame();
        auto presents = [](void* view) { return static_cast<C3DViewWindow*>(view)->PresentsNatively(); };
        if (!ProcessEventsUntil(presents, &preview.view, 10000)) {
            std::fprintf(stderr, "the 3D view has no native surface to present into (an X display is needed)\n");
            return false;
        }
        WindowFramebuffer().ClearAndSwap();
        return true;
    }
};

void BM_PresentFrame(benchmark::State& state)
{
    LastingScene(&Scene::Open);
    IDirect3DDevice8* device = g_renderDevice.device;
    for (auto _ : state)
        device->Present(nullptr, nullptr, nullptr, nullptr);
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

void BM_ClearSwap(benchmark::State& state)
{
    LastingScene(&Scene::Open);
    WindowFramebuffer window;
    for (auto _ : state)
        window.ClearAndSwap();
}
BENCHMARK(BM_ClearSwap)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::vector<char*> arguments{const_cast<char*>(kDesktopSession)};
        arguments.insert(arguments.end(), argv, argv + argc + 1);
        execv(kDesktopSession, arguments.data());
        std::printf("RATIO view_present_vs_clear_swap unmeasured (target %s): no X display\n", kTarget);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const int result = RunBenchmarksWithRatio(argc, argv, "view_present_vs_clear_swap", "BM_PresentFrame",
                                              "BM_ClearSwap", kTarget);
    // the window and the device go with the process, not with Qt's statics
    std::fflush(stdout);
    std::_Exit(result);
}
