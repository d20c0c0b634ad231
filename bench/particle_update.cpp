// 16 emitters of 512 particles, each particle with six float curves and four
// texture frames, advanced by UpdateAllEmitters one frame at a time, against
// a plain loop that evaluates six two-key float curves of each particle's
// own keys by linear interpolation and moves the positions.
#include "effects/particles/EmitterTable.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <array>
#include <vector>

namespace {

constexpr int kEmitters = 16;
constexpr int kParticlesPerEmitter = 512;
constexpr int kParticles = kEmitters * kParticlesPerEmitter;
constexpr float kFrame = 0.02f;

struct Curve {
    float t0, v0, t1, v1;
};

constexpr std::array<Curve, 6> kCurves = {{
    {0, 1, 1, 0},      // opacity
    {0, 0.5f, 1, 2},   // rotation speed
    {0, 1, 1, 3},      // width
    {0, 1, 1, 2},      // height
    {0, 5, 1, 1},      // speed
    {0, -1, 1, 1},     // up/down speed
}};
constexpr std::array<ParticlePropertyKind, 6> kCodes = {kPropOpacity,  kPropRotationSpeed, kPropSizeWidth,
                                                        kPropSizeHeight, kPropSpeed,       kPropUpDownSpeed};

float g_time = 0.0f;

void StartEmitters()
{
    std::vector<PropertyRecord> records;
    std::vector<PropertyKey> keys;
    for (std::size_t i = 0; i < kCodes.size(); ++i) {
        records.push_back({kCodes[i], static_cast<std::uint8_t>(keys.size()), 2, 0});
        keys.push_back({kCurves[i].t0, FloatKeyWord(kCurves[i].v0), 0});
        keys.push_back({kCurves[i].t1, FloatKeyWord(kCurves[i].v1), 0});
    }
    EmitterParams params;
    params.frequency = 10000.0f; // 200 a frame, within the 400 an update may make
    params.particlesPerCycle = kParticlesPerEmitter;
    params.forward = {0, 1, 0};
    params.right = {1, 0, 0};
    params.up = {0, 0, 1};
    params.spreadX = 40.0f;
    params.particleLife = 1e6f;
    params.frameCount = 4;
    params.sourceBlend = 5;
    params.destinationBlend = 6;
    for (int e = 0; e < kEmitters; ++e) {
        params.position = {static_cast<float>(e), 0, 0};
        const std::int32_t id = CreateEmitter(0.0f, params, records.data(), static_cast<std::uint32_t>(records.size()),
                                              keys.data(), static_cast<std::uint32_t>(keys.size()), nullptr, 0, nullptr);
        SetEmitterPosition(id, params.position);
    }
    for (int frame = 0; frame < 6; ++frame)
        UpdateAllEmitters(g_time += kFrame);
}

void BM_UpdateAllEmitters(benchmark::State& state)
{
    for (auto _ : state)
        UpdateAllEmitters(g_time += kFrame);
    if (LiveParticleCount() != kParticles)
        state.SkipWithError("the emitters do not hold their particles");
    state.counters["ns_per_particle"] =
        benchmark::Counter(kParticles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each particle with its own keys, as every particle owns its key copy; a
// curve is a run of (time, value) keys whose segment is found, then interpolated.
struct PlainKey {
    float time, value;
};

struct PlainCurve {
    int first, count;
};

struct PlainParticle {
    Vector3 position, direction;
    float birth, life;
    std::array<PlainKey, 12> keys;
    std::array<float, 6> values;
};

float Interpolate(const PlainKey* keys, const PlainCurve& curve, float a)
{
    const PlainKey* k = keys + curve.first;
    int i = 0;
    while (i + 2 < curve.count && k[i + 1].time <= a)
        ++i;
    return k[i].value + (a - k[i].time) / (k[i + 1].time - k[i].time) * (k[i + 1].value - k[i].value);
}

void BM_PlainCurveLoop(benchmark::State& state)
{
    std::array<PlainKey, 12> keys;
    std::array<PlainCurve, 6> curves;
    for (int c = 0; c < 6; ++c) {
        keys[2 * c] = {kCurves[c].t0, kCurves[c].v0};
        keys[2 * c + 1] = {kCurves[c].t1, kCurves[c].v1};
        curves[c] = {2 * c, 2};
    }
    std::vector<PlainParticle> particles(kParticles);
    for (int i = 0; i < kParticles; ++i)
        particles[i] = {{static_cast<float>(i % 16), 0, 0}, {0, 1, 0}, 0.0f, 1e6f, keys, {}};
    float time = 0.0f;
    for (auto _ : state) {
        time += kFrame;
        for (PlainParticle& p : particles) {
            const float a = (time - p.birth) / p.life;
            for (std::size_t c = 0; c < curves.size(); ++c)
                p.values[c] = Interpolate(p.keys.data(), curves[c], a);
            p.position = p.position + p.direction * (p.values[4] * kFrame);
            p.position.y -= kFrame * p.values[5];
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.counters["ns_per_particle"] =
        benchmark::Counter(kParticles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_UpdateAllEmitters)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainCurveLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TempDir dir;
    StartEmitters();
    int result = RunBenchmarksWithRatio(argc, argv, "particle_update", "BM_UpdateAllEmitters/real_time",
                                        "BM_PlainCurveLoop/real_time", "<= 3");
    DeleteAllEmitters();
    return result;
}
