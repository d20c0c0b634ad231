#include "editor/app/ProjectionOrder.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// A min-tree over (key, position) of the positions still unsorted, packed as
// key << 32 | position so that the smaller value is the wanted one; a sorted
// position holds a key above every real one.
class MinTree {
public:
    explicit MinTree(std::span<const std::uint16_t> keys)
    {
        while (leaves_ < keys.size())
            leaves_ *= 2;
        nodes_.assign(2 * leaves_, 0);
        for (std::size_t i = 0; i < leaves_; ++i)
            nodes_[leaves_ + i] = Pack(i < keys.size() ? keys[i] : kDone, i);
        for (std::size_t node = leaves_ - 1; node >= 1; --node)
            nodes_[node] = std::min(nodes_[2 * node], nodes_[2 * node + 1]);
    }

    std::uint32_t Smallest() const { return static_cast<std::uint32_t>(nodes_[1]); }
    std::uint32_t KeyAt(std::uint32_t position) const { return static_cast<std::uint32_t>(nodes_[leaves_ + position] >> 32); }

    void Set(std::uint32_t position, std::uint32_t key)
    {
        std::size_t node = leaves_ + position;
        nodes_[node] = Pack(key, position);
        for (node /= 2; node >= 1; node /= 2)
            nodes_[node] = std::min(nodes_[2 * node], nodes_[2 * node + 1]);
    }

    static constexpr std::uint32_t kDone = std::numeric_limits<std::uint32_t>::max();

private:
    static std::uint64_t Pack(std::uint32_t key, std::size_t position)
    {
        return static_cast<std::uint64_t>(key) << 32 | static_cast<std::uint32_t>(position);
    }

    std::size_t leaves_ = 1;
    std::vector<std::uint64_t> nodes_;
};

} // namespace

std::vector<std::uint16_t> AssignProjectionIndices(std::span<const std::uint16_t> faceValues)
{
    std::vector<std::uint16_t> indices(faceValues.size());
    // Every 16-bit value has its slot: the projection it was given, or -1.
    std::vector<std::int32_t> firstSeen(65536, -1);
    std::int32_t next = 0;
    for (std::size_t f = 0; f < faceValues.size(); ++f) {
        std::int32_t& projection = firstSeen[faceValues[f]];
        if (projection < 0)
            projection = next++;
        indices[f] = static_cast<std::uint16_t>(projection);
    }
    return indices;
}

std::vector<std::uint32_t> SelectionSortOrder(std::span<const std::uint16_t> keys)
{
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    if (keys.empty())
        return order;
    MinTree tree(keys);
    for (std::uint32_t f = 0; f < keys.size(); ++f) {
        const std::uint32_t smallest = tree.Smallest();
        if (smallest != f) {
            std::swap(order[f], order[smallest]);
            tree.Set(smallest, tree.KeyAt(f));
        }
        tree.Set(f, MinTree::kDone);
    }
    return order;
}
