/*
 * Checks that asking for pages ahead of use changes none of their bytes, and that arrays sized for
 * fresh data get the right length, capacity and contents. One table of before and after sizes
 * drives both sizing tests: with std::vector the added items must be zero, while with
 * DefaultInitVector only the size, the capacity and explicitly given values are checked. The last
 * test compares the two kinds of vector with each other.
 */
#include "foundation/FreshPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// An array of `before` items sized to `count`.
struct SizeCase {
    const char* name;
    std::size_t before;
    std::size_t count;
};
constexpr SizeCase kSizeCases[] = {
    {"empty to large", 0, 300000}, {"grows", 10, 70000}, {"shrinks", 70000, 10}, {"to empty", 5, 0}};

TEST(FreshPagesTest, PrefaultingKeepsTheBytesOfTouchedPages)
{
    // Written pages followed by untouched ones, so that the pages are put in place.
    const std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = 16 * pageSize;
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* bytes = static_cast<std::uint8_t*>(block);
    std::vector<std::uint8_t> expected(size, 0);
    // With 4096-byte pages this fills 32771 bytes, so the ninth page is only partly written. The
    // values wrap from 255 to 0; the rest of `expected` stays zero, as untouched anonymous memory
    // reads.
    std::iota(expected.begin(), expected.begin() + size / 2 + 3, std::uint8_t{7});
    std::copy(expected.begin(), expected.begin() + size / 2 + 3, bytes);
    // Neither end lies on a page boundary: the range starts 3 bytes in and stops 2 bytes before
    // the end of the block.
    PrefaultPages(bytes + 3, size - 5);
    PrefaultPages(bytes, 100); // less than a page
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + size), expected);
    munmap(block, size);
}

TEST(FreshPagesTest, FreshArraysHoldExactlyTheirCountOfZeroItems)
{
    for (const SizeCase& c : kSizeCases) {
        std::vector<float> items(c.before, 1.0f);
        SizeFreshArray(items, c.count);
        EXPECT_EQ(items.size(), c.count) << c.name;
        // Capacity is checked for growth only, since a vector that shrinks may keep its larger
        // buffer.
        if (c.count > c.before) {
            EXPECT_EQ(items.capacity(), c.count) << c.name;
        }
        // Only items past the old ones must be zero: growing from 10 to 70000 expects 69990 zeros
        // from index 10 on. When shrinking, the range is empty and the count is 0.
        EXPECT_EQ(std::count(items.begin() + std::min(c.before, c.count), items.end(), 0.0f),
                  static_cast<std::ptrdiff_t>(c.count - std::min(c.before, c.count)))
            << c.name;
    }
}

TEST(FreshPagesTest, DefaultInitArraysAreSizedAsStdVectorsAreAndKeepGivenValues)
{
    for (const SizeCase& c : kSizeCases) {
        DefaultInitVector<float> items(c.before, 1.0f);
        EXPECT_EQ(std::count(items.begin(), items.end(), 1.0f), static_cast<std::ptrdiff_t>(c.before)) << c.name;
        SizeFreshArray(items, c.count);
        EXPECT_EQ(items.size(), c.count) << c.name;
        if (c.count > c.before) {
            EXPECT_EQ(items.capacity(), c.count) << c.name;
        }
        // A resize with a value must still fill the new items, even though the array's default is
        // to leave them unset.
        items.resize(c.count + 3, 2.0f);
        EXPECT_EQ(std::count(items.end() - 3, items.end(), 2.0f), 3) << c.name;
    }
}

TEST(FreshPagesTest, DefaultInitArraysEqualStdVectorsOfTheSameItems)
{
    const std::vector<int> items{4, 5, 6};
    const struct {
        const char* name;
        DefaultInitVector<int> other;
        bool equal;
    } cases[] = {{"same", {4, 5, 6}, true},       {"shorter", {4, 5}, false}, {"longer", {4, 5, 6, 0}, false},
                 {"one differs", {4, 5, 7}, false}, {"empty", {}, false}};
    for (const auto& c : cases) {
        // Both operand orders are tried, as the two vector types differ. The "longer" case ends in
        // 0, so an extra zero item must still make the arrays unequal.
        EXPECT_EQ(c.other == items, c.equal) << c.name;
        EXPECT_EQ(items == c.other, c.equal) << c.name;
        const DefaultInitVector<int> copy = c.other;
        EXPECT_EQ(copy, c.other) << c.name;
    }
    EXPECT_TRUE(DefaultInitVector<int>{} == std::vector<int>{});
}

} // namespace
