#include "foundation/LargestValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Where the largest value stands decides which part finds it: a full block
// of lanes, a lane of the last full block, or the tail after the blocks.
struct Case {
    std::size_t count;
    std::size_t place;   // of the largest value
    std::uint32_t value; // the largest value; every other one is smaller
};

const Case kCases[] = {
    {1, 0, 1},           {7, 6, 9},            {16, 0, 40000},     {16, 15, 40000},      {17, 16, 3},
    {31, 17, 0x8000},    {32, 31, 0xFFFF},     {100, 50, 0x8001},  {100, 99, 2},         {100, 96, 0xFFFF},
};

template <typename T> std::vector<T> ValuesWithLargestAt(const Case& c)
{
    std::vector<T> values(c.count);
    for (std::size_t i = 0; i < c.count; ++i)
        values[i] = static_cast<T>(i % 2 ? 1 : 0);
    values[c.place] = static_cast<T>(c.value);
    return values;
}

TEST(LargestValue, FindsTheLargestWhereverItStands)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.count << " values, the largest at " << c.place);
        EXPECT_EQ(LargestValue(ValuesWithLargestAt<std::uint16_t>(c)), c.value);
        EXPECT_EQ(LargestValue(ValuesWithLargestAt<std::uint32_t>(c)), c.value);
    }
}

TEST(LargestValue, ComparesWithoutSign)
{
    // Taken as signed, the values at and above the middle of the range would be the smallest.
    std::vector<std::uint16_t> narrow(40, 0x7FFF);
    narrow[5] = 0x8000;
    narrow[23] = 0xFFFE;
    EXPECT_EQ(LargestValue(narrow), 0xFFFEu);
    std::vector<std::uint32_t> wide(40, 0x7FFFFFFF);
    wide[3] = 0x80000000u;
    wide[21] = 0xFFFFFFFFu;
    EXPECT_EQ(LargestValue(wide), 0xFFFFFFFFu);
}

TEST(LargestValue, NoValuesGiveZero)
{
    EXPECT_EQ(LargestValue(std::span<const std::uint16_t>{}), 0u);
    EXPECT_EQ(LargestValue(std::span<const std::uint32_t>{}), 0u);
}

} // namespace
