#include "foundation/FreshPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(FreshPagesTest, PrefaultingKeepsTheBytesOfTouchedPages)
{
    // Written pages followed by untouched ones, so that the pages are put in place.
    const std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = 16 * pageSize;
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* bytes = static_cast<std::uint8_t*>(block);
    std::vector<std::uint8_t> expected(size, 0);
    std::iota(expected.begin(), expected.begin() + size / 2 + 3, std::uint8_t{7});
    std::copy(expected.begin(), expected.begin() + size / 2 + 3, bytes);
    PrefaultPages(bytes + 3, size - 5);
    PrefaultPages(bytes, 100); // less than a page
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + size), expected);
    munmap(block, size);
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
