#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/IntHashMap.h"

// Distinct integers in order of first addition, with a value-to-index map.
class UniqueIntList {
public:
    void Add(std::int32_t value);
    int IndexOf(std::int32_t value) const;

    int GetCount() const { return static_cast<int>(values_.size()); }
    std::int32_t GetAt(int i) const { return values_[i]; }
    std::span<const std::int32_t> GetValues() const { return values_; }

private:
    std::vector<std::int32_t> values_;
    IntHashMap indices_;
};
