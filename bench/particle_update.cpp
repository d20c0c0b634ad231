// 16 running emitters of about 512 particles, each particle with six float
// curves and four texture frames, advanced by UpdateAllEmitters one frame at
// a time: every frame each emitter gives birth to 10 particles, spread about
// its direction, and as many die of age. Against a plain loop that does the
// same to a flat array: the dead taken out, six two-key float curves of
// each particle's own keys evaluated by linear interpolation and the
// positions moved, then the newborn added and evaluated at their birth.
#include "effects/particles/EmitterTable.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kEmitters = 16;
constexpr int kParticlesPerEmitter = 512;
constexpr int kParticles = kEmitters * kParticlesPerEmitter;
constexpr float kFrame = 0.02f;
constexpr int kBirthsPerFrame = 10;
// A life of 50 frames: with the frame a dead particle waits to be taken out,
// an emitter holds about 512.
constexpr int kLifeFrames = kParticlesPerEmitter / kBirthsPerFrame - 1;
constexpr float kLife = kFrame * kLifeFrames;
constexpr float kSpread = 40.0f; // degrees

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
    // 10.25 a frame: an update makes the whole ones and drops the rest
    params.frequency = (kBirthsPerFrame + 0.25f) / kFrame;
    params.forward = {0, 1, 0};
    params.right = {1, 0, 0};
    params.up = {0, 0, 1};
    params.spreadX = kSpread;
    params.particleLife = kLife;
    params.frameCount = 4;
    params.sourceBlend = 5;
    params.destinationBlend = 6;
    for (int e = 0; e < kEmitters; ++e) {
        params.position = {static_cast<float>(e), 0, 0};
        const std::int32_t id = CreateEmitter(0.0f, params, records.data(), static_cast<std::uint32_t>(records.size()),
                                              keys.data(), static_cast<std::uint32_t>(keys.size()), nullptr, 0, nullptr);
        SetEmitterPosition(id, params.position);
    }
    for (int frame = 0; frame < 2 * kLifeFrames; ++frame)
        UpdateAllEmitters(g_time += kFrame);
}

// Whether the emitters hold about as many particles as they should: births
// and deaths keep each within a few percent of kParticlesPerEmitter.
bool NearSteadyCount(int count)
{
    return std::abs(count - kParticles) < kParticles / 20;
}

void BM_UpdateAllEmitters(benchmark::State& state)
{
    for (auto _ : state)
        UpdateAllEmitters(g_time += kFrame);
    if (!NearSteadyCount(LiveParticleCount()))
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

// The emitters of the plain loop: their particles in one array, a dead one
// replaced by the last; each birth spread by a random angle of a small
// generator and given its own copy of the keys.
class PlainEmitters {
public:
    PlainEmitters()
    {
        for (int c = 0; c < 6; ++c) {
            keys_[2 * c] = {kCurves[c].t0, kCurves[c].v0};
            keys_[2 * c + 1] = {kCurves[c].t1, kCurves[c].v1};
            curves_[c] = {2 * c, 2};
        }
        particles_.reserve(kParticles + kEmitters * kBirthsPerFrame);
    }

    void Frame()
    {
        const float t0 = time_;
        time_ += kFrame;
        for (std::size_t i = 0; i < particles_.size();) {
            PlainParticle& p = particles_[i];
            if (time_ - p.birth > p.life) {
                p = particles_.back();
                particles_.pop_back();
                continue;
            }
            Evaluate(p, time_, kFrame);
            ++i;
        }
        const float step = kFrame / kBirthsPerFrame;
        for (int e = 0; e < kEmitters; ++e)
            for (int b = 1; b <= kBirthsPerFrame; ++b) {
                particles_.push_back({{static_cast<float>(e), 0, 0}, SpreadDirection(), t0 + step * b, kLife, keys_, {}});
                Evaluate(particles_.back(), particles_.back().birth, 0.0f);
            }
    }

    int Count() const { return static_cast<int>(particles_.size()); }
    PlainParticle* Data() { return particles_.data(); }

private:
    void Evaluate(PlainParticle& p, float time, float dt) const
    {
        const float a = (time - p.birth) / p.life;
        for (std::size_t c = 0; c < curves_.size(); ++c)
            p.values[c] = Interpolate(p.keys.data(), curves_[c], a);
        p.position = p.position + p.direction * (p.values[4] * dt);
        p.position.y -= dt * p.values[5];
    }

    // The forward direction (0, 1, 0) turned toward the right (1, 0, 0) by up
    // to kSpread degrees either way.
    Vector3 SpreadDirection()
    {
        random_ = random_ * 1664525u + 1013904223u;
        const float turn = (static_cast<float>(random_ >> 8) / 8388608.0f - 1.0f) * (kSpread / 90.0f);
        Vector3 d{turn, 1.0f - std::fabs(turn), 0.0f};
        Vector3Normalize(d, d);
        return d;
    }

    std::array<PlainKey, 12> keys_;
    std::array<PlainCurve, 6> curves_;
    std::vector<PlainParticle> particles_;
    float time_ = 0.0f;
    std::uint32_t random_ = 1;
};

void BM_PlainCurveLoop(benchmark::State& state)
{
    PlainEmitters emitters;
    for (int frame = 0; frame < 2 * kLifeFrames; ++frame)
        emitters.Frame();
    for (auto _ : state) {
        emitters.Frame();
        benchmark::DoNotOptimize(emitters.Data());
    }
    if (!NearSteadyCount(emitters.Count()))
        state.SkipWithError("the plain emitters do not hold their particles");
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
                                        "BM_PlainCurveLoop/real_time", "<= 3.3");
    DeleteAllEmitters();
    return result;
}
