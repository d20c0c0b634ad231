// Presenting a frame of the textured crate into the 3D view's 461 x 461
// window under X11, against a bare clear and swap of the same window surface.
// The frame is drawn once; each iteration presents it again (the device's
// Present: the back buffer drawn into the window's surface, and the swap).
// Without an X display the program runs itself on a desktop of its own
// (tools/desktop-session).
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
    // the window surface the presents left current
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        eglSwapBuffers(display, surface);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}
BENCHMARK(BM_ClearSwap)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::vector<char*> arguments{const_cast<char*>(kDesktopSession)};
        arguments.insert(arguments.end(), argv, argv + argc + 1);
        execv(kDesktopSession, arguments.data());
        std::printf("RATIO view_present_vs_clear_swap unmeasured (target <= 1.3): no X display\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const int result = RunBenchmarksWithRatio(argc, argv, "view_present_vs_clear_swap", "BM_PresentFrame",
                                              "BM_ClearSwap", "<= 1.3");
    // the window and the device go with the process, not with Qt's statics
    std::fflush(stdout);
    std::_Exit(result);
}
