#include "editor/app/ProjectionOrder.h"

#include <limits>
#include <numeric>
#include <unordered_map>

namespace {

// A min-tree over (key, position) of the positions still unsorted; a sorted
// position holds a key above every real one.
class MinTree {
public:
    explicit MinTree(std::span<const std::uint16_t> keys)
    {
        while (leaves_ < keys.size())
            leaves_ *= 2;
        keys_.assign(leaves_, kDone);
        std::copy(keys.begin(), keys.end(), keys_.begin());
        best_.assign(2 * leaves_, 0);
        for (std::size_t i = 0; i < leaves_; ++i)
            best_[leaves_ + i] = static_cast<std::uint32_t>(i);
        for (std::size_t node = leaves_ - 1; node >= 1; --node)
            best_[node] = Better(best_[2 * node], best_[2 * node + 1]);
    }

    std::uint32_t Smallest() const { return best_[1]; }
    std::uint32_t KeyAt(std::uint32_t position) const { return keys_[position]; }

    void Set(std::uint32_t position, std::uint32_t key)
    {
        keys_[position] = key;
        for (std::size_t node = (leaves_ + position) / 2; node >= 1; node /= 2)
            best_[node] = Better(best_[2 * node], best_[2 * node + 1]);
    }

    static constexpr std::uint32_t kDone = std::numeric_limits<std::uint32_t>::max();

private:
    // Positions on the left are smaller, so ties go left.
    std::uint32_t Better(std::uint32_t left, std::uint32_t right) const
    {
        return keys_[right] < keys_[left] ? right : left;
    }

    std::size_t leaves_ = 1;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint32_t> best_;
};

} // namespace

std::vector<std::uint16_t> AssignProjectionIndices(std::span<const std::uint16_t> faceValues)
{
    std::vector<std::uint16_t> indices(faceValues.size());
    std::unordered_map<std::uint16_t, std::uint16_t> firstSeen;
    firstSeen.reserve(faceValues.size() < 65536 ? faceValues.size() : 65536);
    for (std::size_t f = 0; f < faceValues.size(); ++f) {
        const auto next = static_cast<std::uint16_t>(firstSeen.size());
        indices[f] = firstSeen.try_emplace(faceValues[f], next).first->second;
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
