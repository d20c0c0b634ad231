/*
 * Keeps a vector and a hash map in step, so finding a value's index needs no scan.
 */
#include "foundation/UniqueIntList.h"

void UniqueIntList::Add(std::int32_t value)
{
    if (indices_.Lookup(value, nullptr))
        return;
    if (values_.size() == values_.capacity())
        values_.reserve(values_.capacity() + 32);
    // The size before push_back is the new value's index.
    indices_.Set(value, static_cast<std::uint32_t>(values_.size()));
    values_.push_back(value);
}

int UniqueIntList::IndexOf(std::int32_t value) const
{
    std::uint32_t index = 0;
    return indices_.Lookup(value, &index) ? static_cast<int>(index) : -1;
}
