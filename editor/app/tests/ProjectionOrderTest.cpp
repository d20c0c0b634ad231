#include "editor/app/ProjectionOrder.h"
#include "editor/app/tests/SelectionSortReference.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// count keys from a fixed sequence: below `keyCount`, or 1 at odd positions.
std::vector<std::uint16_t> SequenceKeys(int count, int keyCount, bool oddOnes)
{
    std::vector<std::uint16_t> keys;
    std::uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        keys.push_back(static_cast<std::uint16_t>(oddOnes && i % 2 ? 1 : (state >> 16) % keyCount));
    }
    return keys;
}

// Shuffled by a fixed sequence.
std::vector<std::uint16_t> Shuffled(std::vector<std::uint16_t> keys)
{
    std::uint32_t state = 777;
    for (std::size_t i = keys.size(); i > 1; --i) {
        state = state * 1103515245u + 12345u;
        std::swap(keys[i - 1], keys[(state >> 16) % i]);
    }
    return keys;
}

struct ProjectionOrderCase {
    std::string name;
    std::vector<std::uint16_t> keys;
};

std::vector<ProjectionOrderCase> ProjectionOrderCases()
{
    std::vector<std::uint16_t> descending, blocks;
    for (int i = 0; i < 300; ++i)
        descending.push_back(static_cast<std::uint16_t>(299 - i));
    // One key first, a block of another, then the first again: the first
    // key's steps move the block's elements onto its own later positions.
    blocks.push_back(0);
    blocks.insert(blocks.end(), 150, 1);
    blocks.insert(blocks.end(), 150, 0);
    // Keys with 128 and with 129 positions, at the two sides of how a key's
    // positions are sorted.
    std::vector<std::uint16_t> aroundTheLimit(128, 2);
    aroundTheLimit.insert(aroundTheLimit.end(), 129, 0);
    aroundTheLimit.insert(aroundTheLimit.end(), 128, 1);
    return {
        {"empty", {}},
        {"one", {4}},
        {"all equal", std::vector<std::uint16_t>(50, 2)},
        {"two pairs", {0, 1, 0, 1}},
        {"keys with gaps", {9, 0, 5, 9, 0, 5, 5}},
        {"descending", descending},
        {"blocks", blocks},
        // Long runs of two or three keys leave a key's positions far out of
        // order by the time it is reached.
        {"two keys", SequenceKeys(200, 2, false)},
        {"three keys", SequenceKeys(1000, 3, false)},
        {"one at every odd place", SequenceKeys(1000, 7, true)},
        {"300 keys", SequenceKeys(10000, 300, false)},
        {"128 and 129 of a key", Shuffled(aroundTheLimit)},
    };
}

TEST(ProjectionOrderTest, SelectionSortOrderEqualsTheSwappingSort)
{
    for (const ProjectionOrderCase& test : ProjectionOrderCases()) {
        const std::vector<std::uint32_t> expected = ReferenceSelectionSortOrder(test.keys);
        EXPECT_EQ(ReferenceSelectionSortOrderBySets(test.keys), expected) << test.name;
        EXPECT_EQ(SelectionSortOrder(test.keys), expected) << test.name;
    }
}

// Positions up to the 16-bit limit, a few per key as in a large object of
// many projections.
TEST(ProjectionOrderTest, ManyKeysUpToTheSixteenBitLimit)
{
    for (std::uint32_t count : {40000u, 65536u}) {
        const std::vector<std::uint16_t> keys = SequenceKeys(static_cast<int>(count), 2000, false);
        EXPECT_EQ(SelectionSortOrder(keys), ReferenceSelectionSortOrderBySets(keys)) << count << " positions";
    }
}

// Too long for the quadratic reference: `lead` zeros, `block` ones, `block`
// zeros. The zeros' steps swap the two blocks; the ones then stand in order.
TEST(ProjectionOrderTest, SwappedBlocksAroundTheSixteenBitLimit)
{
    const struct {
        std::uint32_t lead, block;
    } cases[] = {{2, 32767}, {1, 32768}, {1, 40000}}; // 65536, 65537 and 80001 positions
    for (const auto& test : cases) {
        std::vector<std::uint16_t> keys(test.lead, 0);
        keys.insert(keys.end(), test.block, 1);
        keys.insert(keys.end(), test.block, 0);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t p = 0; p < test.lead; ++p)
            expected.push_back(p);
        for (std::uint32_t i = 0; i < test.block; ++i)
            expected.push_back(test.lead + test.block + i);
        for (std::uint32_t i = 0; i < test.block; ++i)
            expected.push_back(test.lead + i);
        EXPECT_EQ(SelectionSortOrder(keys), expected) << keys.size() << " positions";
    }
}

TEST(ProjectionOrderTest, ProjectionsNumberValuesByFirstAppearance)
{
    const FaceProjections none = OrderByProjection(std::vector<std::uint16_t>{});
    EXPECT_EQ(none.sizes, std::vector<std::uint32_t>{});
    EXPECT_EQ(none.order, std::vector<std::uint32_t>{});
    const FaceProjections some = OrderByProjection(std::vector<std::uint16_t>{65535, 7, 65535, 0, 7, 65535});
    EXPECT_EQ(some.values, (std::vector<std::uint16_t>{65535, 7, 0}));
    EXPECT_EQ(some.sizes, (std::vector<std::uint32_t>{3, 2, 1}));
    EXPECT_EQ(some.order, (std::vector<std::uint32_t>{0, 2, 5, 4, 1, 3}));
    // Values in the place of keys: the order is the swapping sort's of their projections.
    for (const ProjectionOrderCase& test : ProjectionOrderCases()) {
        std::vector<std::uint16_t> values;
        for (std::uint16_t key : test.keys)
            values.push_back(static_cast<std::uint16_t>(65535 - 7 * key));
        const std::vector<std::uint16_t> keys = FirstAppearanceKeys(values);
        const FaceProjections projections = OrderByProjection(values);
        EXPECT_EQ(projections.order, ReferenceSelectionSortOrder(keys)) << test.name;
        std::vector<std::uint32_t> sizes;
        for (std::uint16_t key : keys) {
            sizes.resize(std::max<std::size_t>(sizes.size(), key + 1u));
            ++sizes[key];
        }
        EXPECT_EQ(projections.sizes, sizes) << test.name;
    }
    const std::vector<std::uint16_t> many = SequenceKeys(65536, 2000, false);
    EXPECT_EQ(OrderByProjection(many).order, ReferenceSelectionSortOrderBySets(FirstAppearanceKeys(many)));
}

} // namespace
