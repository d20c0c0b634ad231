// The texture coordinates and colours of a procedural stage with ScrollUV,
// RotateUV and WaveDiffuse over 8,192 vertices, against a hand-written loop
// applying the same affine transform and colour factor.
#include "effects/scene/SceneRenderer.h"
#include "effects/scene/StageAnimation.h"
#include "render/MaterialTypes.h"
#include "testing/BenchmarkRatio.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kVertices = 8192;

std::vector<MeshTexCoord> SourceCoords()
{
    std::vector<MeshTexCoord> uv(kVertices);
    for (int v = 0; v < kVertices; ++v)
        uv[v] = {static_cast<float>(v % 128) / 16, static_cast<float>(v / 128) / 16};
    return uv;
}

// These parameters must match the constants written out in BM_HandWritten: scroll speeds 0.25 and
// 0.1, a turn of 30 degrees per unit of t around (0.5, 0.5), and a wave that rises for 1 and falls
// for 2. The scroll comes before the rotation, and the hand-written loop keeps that order.
std::vector<MaterialStageOp> StageOps()
{
    std::vector<MaterialStageOp> ops(3);
    ops[0].type = kOpScrollUV;
    ops[0].SetFloat(1, 0.25f);
    ops[0].SetFloat(2, 0.1f);
    ops[1].type = kOpRotateUV;
    ops[1].SetFloat(1, 0.5f);
    ops[1].SetFloat(2, 0.5f);
    ops[1].SetFloat(3, 30.0f);
    ops[2].type = kOpWaveDiffuse;
    ops[2].SetFloat(2, 1.0f);
    ops[2].SetFloat(3, 2.0f);
    ops[2].SetFloat(4, 1.0f);
    ops[2].SetInt(6, 5);
    return ops;
}

void BM_AnimateStage(benchmark::State& state)
{
    const std::vector<MeshTexCoord> source = SourceCoords();
    std::vector<MeshTexCoord> coords(kVertices);
    std::vector<ColorValue> colours(kVertices);
    std::vector<MaterialStageOp> ops = StageOps();
    float t = 10.0f;
    for (auto _ : state) {
        // The count of 3 must agree with the number of operations StageOps returns.
        SceneRenderer::AnimateStageTexCoords(ops.data(), 3, t, source.data(), coords.data(), kVertices);
        SceneRenderer::AnimateStageDiffuse(ops.data(), 3, t, colours.data(), kVertices);
        benchmark::DoNotOptimize(coords.data());
        benchmark::DoNotOptimize(colours.data());
        // Time moves on in every pass, as in the hand-written loop, so each iteration needs a new
        // offset, angle and colour.
        t += 0.04f;
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_AnimateStage);

void BM_HandWritten(benchmark::State& state)
{
    const std::vector<MeshTexCoord> source = SourceCoords();
    std::vector<MeshTexCoord> coords(kVertices);
    std::vector<ColorValue> colours(kVertices);
    float t = 10.0f;
    for (auto _ : state) {
        // The remainder keeps the offsets below 64 however long the run gets. At t = 10 they are
        // 2.5 and 1.0.
        const float su = std::fmod(t * 0.25f, 64.0f), sv = std::fmod(t * 0.1f, 64.0f);
        // Converts degrees to radians: at t = 10 the angle is 300 degrees, about 5.236.
        const float a = 30.0f / 360 * 6.2831855f * t, cs = std::cos(a), sn = std::sin(a);
        for (int v = 0; v < kVertices; ++v) {
            // The centre of rotation is moved to the origin here and added back after the turn.
            const float du = source[v].u + su - 0.5f, dv = source[v].v + sv - 0.5f;
            coords[v] = {du * cs - dv * sn + 0.5f, dv * cs + du * sn + 0.5f};
        }
        const float x = std::fmod(t, 3.0f);
        // The factor climbs from 0 to 1 during the first unit of a period of 3 and falls back to 0
        // over the other two. At t = 11, x is 2 and f is 0.5.
        const float f = x <= 1 ? x : 1 - (x - 1) / 2;
        ColorValue c;
        c.red = c.green = c.blue = c.alpha = f;
        // The packed colour is made from the four floats, so they have to be set first. It is
        // worked out once per pass, as all vertices share it.
        c.argb = PackStageColour(c);
        for (int v = 0; v < kVertices; ++v)
            colours[v] = c;
        benchmark::DoNotOptimize(coords.data());
        benchmark::DoNotOptimize(colours.data());
        t += 0.04f;
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_HandWritten);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatio(argc, argv, "stage_animation_vs_hand_written", "BM_AnimateStage", "BM_HandWritten",
                                  "<= 1.1");
}
