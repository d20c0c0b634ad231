/*
 * Keeps a list of raw pointers, which it never frees, in a block that SetCapacity reallocates to
 * the exact size. AddReserved relies on room reserved beforehand.
 */
#include "foundation/SimplePtrArray.h"

#include <algorithm>

void* SimplePtrArray::Add(void* value)
{
    // Sets the exact size: with 2 elements in room for 10, this leaves room for 3.
    SetCapacity(count_ + 1);
    storage_[count_++] = value;
    return value;
}

void* SimplePtrArray::AddUnique(void* value)
{
    return Find(value) < 0 ? Add(value) : value;
}

int SimplePtrArray::AddReserved(void* value)
{
    if (count_ >= capacity_)
        return -1;
    storage_[count_] = value;
    return count_++;
}

int SimplePtrArray::Find(const void* value) const
{
    for (int i = 0; i < count_; ++i)
        if (storage_[i] == value)
            return i;
    return -1;
}

void SimplePtrArray::SetCapacity(int n)
{
    n = std::max(n, count_);
    if (n == capacity_)
        return;
    auto grown = std::make_unique<void*[]>(n);
    std::copy_n(storage_.get(), count_, grown.get());
    storage_ = std::move(grown);
    capacity_ = n;
}

void SimplePtrArray::RemoveAll()
{
    storage_.reset();
    count_ = 0;
    capacity_ = 0;
}
