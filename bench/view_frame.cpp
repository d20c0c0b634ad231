// The whole preview frame of a textured crate with one running emitter on the
// OpenGL backend: the frame drawn and presented, then the 3D view's paint of
// the presented image. The baseline clears, presents and paints a frame of
// the same size.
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
        const std::int32_t id = CreateEmitter(GetGlobalTime(), params, &record, 0, &key, 1, nullptr, 0, nullptr);
        SetEmitterPosition(id, {0, 0, 0});
        return true;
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
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int result = RunBenchmarksWithRatio(argc, argv, "view_frame_vs_clear_present", "BM_PreviewFrame",
                                              "BM_ClearPresentPaint", "<= 3.0");
    // the window and the device go with the process, not with Qt's statics
    std::fflush(stdout);
    std::_Exit(result);
}
