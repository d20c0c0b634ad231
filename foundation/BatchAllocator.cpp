/*
 * Collects slot requests with Add, then Commit makes one allocation for their sum and hands each
 * slot its address by walking the requests in order. Clear resets the pending batch for reuse,
 * while finished blocks live until FreeAll.
 */
#include "foundation/BatchAllocator.h"

#include <limits>
#include <new>

BatchAllocator::BatchAllocator(std::size_t expectedRequests)
{
    requests_.reserve(expectedRequests);
    blocks_.reserve(10);
}

bool BatchAllocator::Add(void* slot, AssignFunction assign, std::size_t bytes, std::size_t alignment)
{
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    if (alignment == 0)
        alignment = 1;
    // With total_ at 10 and alignment 8 this is (8 - 2) % 8 = 6; the outer modulo turns a full 8
    // into 0 when total_ is already aligned.
    std::size_t padding = (alignment - total_ % alignment) % alignment;
    if (padding > kMax - total_ || bytes > kMax - total_ - padding) {
        overflowed_ = true;
        return false;
    }
    if (!requests_.empty())
        requests_.back().bytes += padding;
    total_ += padding + bytes;
    requests_.push_back({slot, assign, bytes});
    return true;
}

bool BatchAllocator::Commit()
{
    std::byte* block = nullptr;
    bool ok = !overflowed_;
    if (ok && total_ > 0) {
        // The trailing () zeroes the block.
        blocks_.emplace_back(new (std::nothrow) std::byte[total_]());
        block = blocks_.back().get();
        if (!block) {
            blocks_.pop_back();
            ok = false;
        }
    }
    std::size_t position = 0;
    for (const Request& r : requests_) {
        r.assign(r.slot, ok && r.bytes > 0 ? block + position : nullptr);
        position += r.bytes;
    }
    Clear();
    return ok;
}

void BatchAllocator::FreeAll()
{
    blocks_.clear();
}

void BatchAllocator::Clear()
{
    total_ = 0;
    requests_.clear();
    requests_.shrink_to_fit();
    overflowed_ = false;
}
