// The cylinder mapping of one selected 65,535-triangle projection (the work
// of each right-drag move in the 3D view's cylinder mode), against the
// planar projection of the same projection, in one run.
#include "editor/app/EditorCore.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/tests/UvGrid.h"
#include "testing/BenchmarkRatio.h"

namespace {

struct Fixture {
    Fixture() : grid(256, 128, 1, 1, &material)
    {
        grid.projections[0].flags |= kProjectionSelected;
        g_currentMaterial = &material;
    }
    void Cylinder() { g_textureWindow.ApplyCylinderMapping(); }
    void Planar()
    {
        static constexpr float kNormal[3] = {0, 0, -1}, kUp[3] = {0, 1, 0};
        float scale[4] = {1.0f / 256, 1.0f / 256, 0, 0};
        g_editorCore.Project(0, 0, kNormal, kUp, scale, 1);
    }

    MaterialRecord material;
    UvGrid grid;
};

Fixture* g_fixture = nullptr;

void BM_CylinderMapping(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->Cylinder();
}
BENCHMARK(BM_CylinderMapping)->Unit(benchmark::kMicrosecond);

void BM_PlanarProject(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->Planar();
}
BENCHMARK(BM_PlanarProject)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    Fixture fixture;
    g_fixture = &fixture;
    return RunBenchmarksWithRatio(argc, argv, "uv_cylinder_vs_planar_project", "BM_CylinderMapping",
                                  "BM_PlanarProject", "<= 4");
}
