#pragma once
#include "foundation/BatchAllocator.h"

#include <cstddef>

// Registers n items of T for the slot, filled at the allocator's commit.
template <typename T>
void RegisterItems(BatchAllocator& memory, T*& slot, std::size_t n, std::size_t alignment = alignof(T))
{
    memory.Register(&slot, n * sizeof(T), alignment);
}
