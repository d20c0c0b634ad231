// One move-drag step over a 65,535-triangle grid in 200 projections with
// every corner selected, against a plain loop that moves each selected
// vertex once through a mark array, in one run.
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/UvActions.h"
#include "editor/uv/tests/UvGrid.h"
#include "testing/BenchmarkRatio.h"

#include <algorithm>

namespace {

constexpr int kTexture = 1024;

// The grid's constructor takes the material's address, so the material is declared before the grid
// and is destroyed after it.
struct Fixture {
    Fixture() : grid(256, 128, 1, 200, &material)
    {
        state.pressX = 0;
        state.pointerX = 1;
        state.pointerY = 1;
    }
    void DragStep()
    {
        RunUvAction(state, SceneObjectTable, &material, kTexture, kTexture, kUvMove, 0, false, nullptr);
    }
    void PlainLoop()
    {
        SceneObject& record = SceneObjectTable.records[0];
        // Marks left from the previous step would make the test below skip those vertices, so each
        // step starts by clearing them.
        std::fill(record.vertexMarks, record.vertexMarks + record.vertexCount, 0);
        // One pixel of pointer travel on a 1024-pixel side is 1/1024 of the UV range, about
        // 0.00098.
        const float du = 1.0f / kTexture, dv = 1.0f / kTexture;
        for (int t = 0; t < record.faceCount; ++t)
            for (int c = 0; c < 3; ++c) {
                const int v = record.triangles[3 * t + c];
                // Triangles share vertices, so the mark limits a vertex to one move a step:
                // without it, one used by three marked corners would shift by 3/1024.
                if (record.faces[t].cornerMarks[c] && !record.vertexMarks[v]) {
                    record.uvs[2 * v] += du;
                    record.uvs[2 * v + 1] += dv;
                    record.vertexMarks[v] = 1;
                }
            }
    }

    MaterialRecord material;
    UvGrid grid;
    UvEditState state;
};

Fixture* g_fixture = nullptr;

void BM_UvDragStep(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->DragStep();
}
BENCHMARK(BM_UvDragStep)->Unit(benchmark::kMicrosecond);

void BM_PlainMarkLoop(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->PlainLoop();
}
BENCHMARK(BM_PlainMarkLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    Fixture fixture;
    // Set before the run, since the benchmark functions reach the fixture only through this
    // pointer.
    g_fixture = &fixture;
    return RunBenchmarksWithRatio(argc, argv, "uv_drag_step_vs_plain_loop", "BM_UvDragStep", "BM_PlainMarkLoop",
                                  "<= 1.4");
}
