// The whole preview frame of a textured crate with one running emitter on the
// OpenGL backend: the frame drawn and presented, then the 3D view's paint of
// the presented image. The baseline clears, presents and paints a frame of
// the same size. The scene runs for a particle's life before it is measured,
// so that the emitter holds its steady count and the software driver has
// compiled the shaders of every draw (a first frame takes ten or more times
// as long).
#include "CratePreview.h"
#include "LastingScene.h"
#include "effects/PlaybackClock.h"
#include "effects/particles/EmitterTable.h"
#include "render/RenderDeviceFrame.h"
#include "testing/BenchmarkRatio.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

struct Scene {
    CratePreview preview;
    C3DViewWindow& view = preview.view;
    EmitterParams params;
    PropertyRecord record{};
    PropertyKey key{};

    bool Open()
    {
        if (!preview.Open({0, 0, 646, 665, 1}))
            return false;
        params.frequency = 20.0f;
        params.forward = {0, 1, 0};
        params.right = {1, 0, 0};
        params.up = {0, 0, 1};
        params.particleLife = 2.0f;
        const float start = GetGlobalTime();
        const std::int32_t id = CreateEmitter(start, params, &record, 0, &key, 1, nullptr, 0, nullptr);
        SetEmitterPosition(id, {0, 0, 0});
        while (GetGlobalTime() < start + params.particleLife) {
            view.RenderFrame();
            QApplication::processEvents();
        }
        return LiveParticleCount() > 0;
    }
};

void BM_PreviewFrame(benchmark::State& state)
{
    Scene& s = LastingScene(&Scene::Open);
    for (auto _ : state) {
        s.view.RenderFrame();
        QApplication::processEvents(); // the paint of the presented image
    }
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond);

void BM_ClearPresentPaint(benchmark::State& state)
{
    Scene& s = LastingScene(&Scene::Open);
    for (auto _ : state) {
        rdBeginFrame(-1);
        rdEndFrame();
        QApplication::processEvents();
    }
    (void)s;
}
BENCHMARK(BM_ClearPresentPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Headless on any desktop: a window on a display would present natively
    // (view_present's part), and its frames would wait on the display's server.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int result = RunBenchmarksWithRatio(argc, argv, "view_frame_vs_clear_present", "BM_PreviewFrame",
                                              "BM_ClearPresentPaint", "<= 1.9");
    // the window and the device go with the process, not with Qt's statics
    std::fflush(stdout);
    std::_Exit(result);
}
