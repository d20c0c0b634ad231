#include "foundation/FreshPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

TEST(FreshPagesTest, PrefaultingKeepsTheBytesOfTouchedPages)
{
    std::vector<std::uint8_t> bytes(200000);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
    const std::vector<std::uint8_t> before = bytes;
    PrefaultPages(bytes.data() + 3, bytes.size() - 5);
    PrefaultPages(bytes.data(), 100); // less than a page
    EXPECT_EQ(bytes, before);
}

TEST(FreshPagesTest, FreshArraysHoldExactlyTheirCountOfZeroItems)
{
    const struct {
        const char* name;
        std::size_t before;
        std::size_t count;
    } cases[] = {{"empty to large", 0, 300000}, {"grows", 10, 70000}, {"shrinks", 70000, 10}, {"to empty", 5, 0}};
    for (const auto& c : cases) {
        std::vector<float> items(c.before, 1.0f);
        SizeFreshArray(items, c.count);
        EXPECT_EQ(items.size(), c.count) << c.name;
        if (c.count > c.before) {
            EXPECT_EQ(items.capacity(), c.count) << c.name;
        }
        EXPECT_EQ(std::count(items.begin() + std::min(c.before, c.count), items.end(), 0.0f),
                  static_cast<std::ptrdiff_t>(c.count - std::min(c.before, c.count)))
            << c.name;
    }
}

} // namespace
