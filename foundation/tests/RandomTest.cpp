/*
 * Checks the generator against the standard library's MT19937, and checks how the variance and
 * range helpers turn one output into a result. The generator is one global state, which the
 * fixture clears before a test so that no test depends on an earlier one. Expected values come
 * from a reference engine with the same seeding, or from a peek at the coming output that the test
 * then puts through the arithmetic itself.
 */
#include "foundation/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

class RandomTest : public ::testing::Test {
protected:
    // A cleared state counts as unseeded: its first draw seeds it with 4357, so tests that set no
    // seed still get a fixed sequence.
    void SetUp() override { GlobalRandomState() = RandomState{}; }
};

// The standard library's MT19937 given the state that the 69069 seeding makes.
std::mt19937 ReferenceGenerator(std::uint32_t seed)
{
    // The standard engine seeds itself by another rule, so the words go in through its text form.
    std::stringstream text;
    std::uint32_t x = seed | 1u;
    // Unsigned multiplication wraps modulo 2^32, as the seeding needs. Seed 4357 gives 4357, then
    // 4357 * 69069 = 300933633.
    for (int i = 0; i < kRandomStateWords; ++i, x *= 69069u)
        text << x << ' ';
    text << kRandomStateWords; // position: regenerate at the first draw
    std::mt19937 reference;
    text >> reference;
    return reference;
}

std::vector<std::uint32_t> Draw(int count)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(RandomUInt32());
    return out;
}

// The next output, leaving the generator as it was.
std::uint32_t PeekNext()
{
    // Restoring the whole state also undoes a seeding or refill that the draw sets off.
    RandomState saved = GlobalRandomState();
    std::uint32_t next = RandomUInt32();
    GlobalRandomState() = saved;
    return next;
}

TEST_F(RandomTest, FreshGeneratorDrawsReferenceSequenceOfSeed4357)
{
    std::mt19937 reference = ReferenceGenerator(4357);
    std::vector<std::uint32_t> drawn = Draw(3 * kRandomStateWords + 5); // crosses refills
    for (std::size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i], reference()) << "draw " << i;
    GlobalRandomState() = RandomState{};
    EXPECT_EQ(Draw(4), (std::vector<std::uint32_t>{drawn[0], drawn[1], drawn[2], drawn[3]}));
}

TEST_F(RandomTest, FirstOutputsAreFixed)
{
    EXPECT_EQ(Draw(3), (std::vector<std::uint32_t>{3510405877u, 4290933890u, 2191955339u}));
}

TEST_F(RandomTest, SeedIsMadeOdd)
{
    SeedRandom(4356);
    // 700 draws go past the 624 words of one block, so a refill is compared too.
    std::vector<std::uint32_t> even = Draw(700);
    SeedRandom(4357);
    EXPECT_EQ(Draw(700), even);
    GlobalRandomState() = RandomState{};
    EXPECT_EQ(Draw(700), even) << "an unseeded generator seeds with 4357";
}

TEST_F(RandomTest, RefillReturnsFirstWordAndRestartsCount)
{
    std::mt19937 reference = ReferenceGenerator(99);
    SeedRandom(99);
    // The refill hands out word 0 itself, so the next draw must take word 1.
    EXPECT_EQ(RefillRandomState(), reference());
    EXPECT_EQ(GlobalRandomState().left, kRandomStateWords - 1);
    EXPECT_EQ(GlobalRandomState().next, 1);
    EXPECT_EQ(RandomUInt32(), reference());
}

TEST_F(RandomTest, VarianceOfNothingDrawsNothing)
{
    std::uint32_t next = PeekNext();
    // 0.004 is 0.4 of a 0.01 step and rounds to none; below, 0.09 is 0.9 of a 0.1 step and still
    // counts as none.
    for (float x : {0.0f, -1.0f, 0.004f})
        EXPECT_EQ(RandomVariance(x), 0.0f) << x;
    for (float x : {0.0f, -1.0f, 0.09f})
        EXPECT_EQ(RandomVarianceCoarse(x), 0.0f) << x;
    EXPECT_EQ(RandomIntRange(5, 5), 5);
    EXPECT_EQ(RandomUInt32(), next);
}

// x = 0.125 gives 12.5 steps, which rounds to 12 (half to even), never 13.
TEST_F(RandomTest, VarianceRoundsStepCountHalfToEven)
{
    for (int i = 0; i < 2000; ++i) {
        // The output is read as signed, and a C++ remainder takes the sign of its dividend. r = 5
        // gives 5, negated because r is odd: -0.05. r = -8 gives -0.08.
        auto r = static_cast<std::int32_t>(PeekNext());
        float expected = static_cast<float>((r % 12) * ((r & 1) ? -0.01 : 0.01));
        ASSERT_EQ(RandomVariance(0.125f), expected) << "r = " << r;
    }
}

struct VarianceCase {
    float (*function)(float);
    float x;
    int steps; // results are k * step for |k| < steps
    double step;
};

TEST_F(RandomTest, VarianceStaysInsideItsSteps)
{
    const VarianceCase cases[] = {
        {RandomVariance, 0.5f, 50, 0.01},
        {RandomVariance, 0.015f, 2, 0.01},
        {RandomVarianceCoarse, 0.25f, 2, 0.1},
        {RandomVarianceCoarse, 1.0f, 10, 0.1},
    };
    for (const VarianceCase& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            double k = c.function(c.x) / c.step;
            ASSERT_NEAR(k, std::round(k), 1e-4) << c.x;
            seen.insert(static_cast<int>(std::round(k)));
        }
        // 50 steps let k run from -49 to 49, which is 99 values.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(2 * c.steps - 1)) << c.x;
        EXPECT_EQ(*seen.begin(), 1 - c.steps) << c.x;
        EXPECT_EQ(*seen.rbegin(), c.steps - 1) << c.x;
    }
}

TEST_F(RandomTest, HugeVarianceDoesNotOverflow)
{
    // The step count here is far beyond the range of int, and converting such a float to int is
    // undefined behaviour.
    EXPECT_TRUE(std::isfinite(RandomVariance(1e30f)));
    EXPECT_TRUE(std::isfinite(RandomVarianceCoarse(1e30f)));
}

TEST_F(RandomTest, IntRangeRunsFromFirstTowardsSecond)
{
    struct Case {
        int a, b;
        std::set<int> values;
    };
    const Case cases[] = {
        {0, 4, {0, 1, 2, 3}},
        {3, 0, {3, 2, 1}},
        {-2, 1, {-2, -1, 0}},
        {7, 8, {7}},
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 1000; ++i)
            seen.insert(RandomIntRange(c.a, c.b));
        EXPECT_EQ(seen, c.values) << c.a << ", " << c.b;
    }
}

TEST_F(RandomTest, IntRangeOverWholeIntRange)
{
    for (int i = 0; i < 100; ++i) {
        // The distance is 2^32 - 1, which fits an unsigned 32-bit value but not an int.
        int up = RandomIntRange(INT_MIN, INT_MAX);
        EXPECT_LT(up, INT_MAX);
        int down = RandomIntRange(INT_MAX, INT_MIN);
        EXPECT_GT(down, INT_MIN);
    }
}

TEST_F(RandomTest, IntRangeTakesOutputModuloDistance)
{
    std::uint32_t next = PeekNext();
    // A remainder of 6 gives 10 - 6 = 4, the last value before the excluded 3.
    EXPECT_EQ(RandomIntRange(10, 3), 10 - static_cast<int>(next % 7));
}

} // namespace
