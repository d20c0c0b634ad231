#pragma once
#include <array>
#include <cstdint>

// The one MT19937 generator of the program. Nothing seeds it, so the first
// draw seeds it with 4357 and every run draws the same sequence.
constexpr int kRandomStateWords = 624;
constexpr std::uint32_t kDefaultRandomSeed = 4357;

struct RandomState {
    std::array<std::uint32_t, kRandomStateWords> words{};
    std::int32_t left = -1; // -1: never seeded
    int next = 0;           // index of the next word to hand out
};

// The global state; callers that draw inline must keep it as RandomUInt32 does.
RandomState& GlobalRandomState();

void SeedRandom(std::uint32_t seed);
std::uint32_t RefillRandomState();
std::uint32_t RandomUInt32();

// A random offset strictly between -x and +x in steps of 0.01 (0 for x <= 0).
float RandomVariance(float x);
// The same in steps of 0.1.
float RandomVarianceCoarse(float x);
// a when a == b, else a random integer from a towards b, b excluded.
int RandomIntRange(int a, int b);
