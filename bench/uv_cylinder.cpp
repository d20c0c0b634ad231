// The cylinder mapping of one selected 65,535-triangle projection (the work
// of each right-drag move in the 3D view's cylinder mode), against the
// cylinder coordinates of each of its vertices computed once in a plain loop,
// in one run. Both sides wait on the same square roots and arc cosines a
// vertex, so that the ratio stays where the core has more or less to give
// (a planar projection, mostly multiplies and adds, runs twice as fast on a
// core that the mapping runs 1.6 times as fast on).
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/tests/UvGrid.h"
#include "foundation/ClosestPoints.h"
#include "testing/BenchmarkRatio.h"

#include <algorithm>
#include <cmath>

namespace {

struct Fixture {
    Fixture() : grid(256, 128, 1, 1, &material)
    {
        grid.projections[0].flags |= kProjectionSelected;
        g_currentMaterial = &material;
    }
    void Cylinder() { g_textureWindow.ApplyCylinderMapping(); }
    // u around the axis from the z reference, v the distance from the top, on
    // the view's cylinder as it starts: no angles, no offset, the y axis.
    void VertexCoordinates()
    {
        const Vector3 top{0, 100, 0}, axis{0, -1, 0}, xReference{1, 0, 0}, zReference{0, 0, 1};
        const float* p = grid.positions.data();
        float* uv = grid.uvs.data();
        for (std::size_t v = 0; v < grid.marks.size(); ++v, p += 3, uv += 2) {
            const Vector3 position{p[0], p[1], p[2]};
            const Vector3 onAxis = ClosestPointOnUnitLine(top, axis, position);
            Vector3 radial;
            Vector3Normalize(radial, position - onAxis);
            const float angle = std::acos(std::clamp(Vec3Dot(radial, zReference), -1.0f, 1.0f)) / 6.2831855f;
            uv[0] = Vec3Dot(radial, xReference) >= 0 ? 1.0f - angle : angle;
            uv[1] = Vec3Length(onAxis - top);
        }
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

void BM_VertexCoordinates(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->VertexCoordinates();
}
BENCHMARK(BM_VertexCoordinates)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    Fixture fixture;
    g_fixture = &fixture;
    return RunBenchmarksWithRatio(argc, argv, "uv_cylinder_vs_vertex_coordinates", "BM_CylinderMapping",
                                  "BM_VertexCoordinates", "<= 4.8");
}
