/*
 * Draws pseudo-random numbers from one global Mersenne Twister state and shapes them into offsets
 * and integer ranges. RandomUInt32 hands out tempered words while left lasts; then
 * RefillRandomState renews the whole block, seeding it first if that was never done. The functions
 * share this state without a lock, so an extra draw shifts the results that follow.
 */
#include "foundation/Random.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kShift = 397;
constexpr std::uint32_t kMatrix = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;

std::uint32_t Temper(std::uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void Regenerate(RandomState& state)
{
    auto& w = state.words;
    // Works in place, so the order matters: from k = 227 on, the word 397 ahead wraps round to one
    // already renewed.
    for (int k = 0; k < kRandomStateWords; ++k) {
        std::uint32_t y = (w[k] & kUpperMask) | (w[(k + 1) % kRandomStateWords] & kLowerMask);
        w[k] = w[(k + kShift) % kRandomStateWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
}

// Float to int as the x87 stores it: out of range or NaN gives INT_MIN.
std::int32_t ToInt32OrIndefinite(float value)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

float RandomStep(std::int32_t n, double step)
{
    if (n == 0)
        return 0.0f;
    auto r = static_cast<std::int32_t>(RandomUInt32());
    // m takes the sign of r and stays below n in size: n = 12 and r = 29 give 5, which the odd r
    // turns into -0.05 for a step of 0.01.
    std::int32_t m = r % n;
    return static_cast<float>(m * ((r & 1) ? -step : step));
}

} // namespace

RandomState& GlobalRandomState()
{
    static RandomState state;
    return state;
}

void SeedRandom(std::uint32_t seed)
{
    RandomState& state = GlobalRandomState();
    // Keeps every word odd and so nonzero; seeds 4356 and 4357 therefore give the same sequence.
    std::uint32_t x = seed | 1u;
    for (auto& word : state.words) {
        word = x;
        x *= 69069u;
    }
    state.left = 0;
}

std::uint32_t RefillRandomState()
{
    RandomState& state = GlobalRandomState();
    // An unseeded state arrives here as -2, a used-up or freshly seeded one as -1.
    if (state.left < -1)
        SeedRandom(kDefaultRandomSeed);
    Regenerate(state);
    state.left = kRandomStateWords - 1;
    state.next = 1;
    return Temper(state.words[0]);
}

std::uint32_t RandomUInt32()
{
    RandomState& state = GlobalRandomState();
    if (--state.left >= 0)
        return Temper(state.words[state.next++]);
    return RefillRandomState();
}

float RandomVariance(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    // The default rounding mode rounds halves to even: 12.5 gives 12.
    float scaled = std::nearbyint(x * 100.0f);
    return RandomStep(ToInt32OrIndefinite(scaled), 0.01);
}

float RandomVarianceCoarse(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    return RandomStep(ToInt32OrIndefinite(std::trunc(x * 10.0f)), 0.1);
}

int RandomIntRange(int a, int b)
{
    if (a == b)
        return a;
    // In 64 bits, as b - a can overflow an int. From 5 towards 2, d is -3 and the offsets 0 to 2
    // give 5, 4 or 3.
    std::int64_t d = static_cast<std::int64_t>(b) - a;
    std::int64_t offset = RandomUInt32() % static_cast<std::uint64_t>(std::llabs(d));
    return static_cast<int>(d > 0 ? a + offset : a - offset);
}
