#include "editor/app/ProjectionOrder.h"
#include "editor/app/tests/SelectionSortReference.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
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
    };
}

TEST(ProjectionOrderTest, SelectionSortOrderEqualsTheSwappingSort)
{
    for (const ProjectionOrderCase& test : ProjectionOrderCases())
        EXPECT_EQ(SelectionSortOrder(test.keys), ReferenceSelectionSortOrder(test.keys)) << test.name;
}

TEST(ProjectionOrderTest, ProjectionsNumberValuesByFirstAppearance)
{
    EXPECT_EQ(AssignProjectionIndices(std::vector<std::uint16_t>{}), std::vector<std::uint16_t>{});
    EXPECT_EQ(AssignProjectionIndices(std::vector<std::uint16_t>{65535, 7, 65535, 0, 7}),
              (std::vector<std::uint16_t>{0, 1, 0, 2, 1}));
}

} // namespace
