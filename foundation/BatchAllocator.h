#pragma once
#include <cstddef>
#include <memory>
#include <vector>

// Gathers many sub-allocations of one object and satisfies them from one heap
// block per Commit. Every request's size includes the padding after it.
class BatchAllocator {
public:
    explicit BatchAllocator(std::size_t expectedRequests);
    ~BatchAllocator() { FreeAll(); }
    BatchAllocator(const BatchAllocator&) = delete;
    BatchAllocator& operator=(const BatchAllocator&) = delete;

    // The slot receives its address at Commit. False (and the request is
    // dropped) when the running total would overflow.
    template <typename T>
    bool Register(T** slot, std::size_t bytes, std::size_t alignment)
    {
        return Add(slot, &Assign<T>, bytes, alignment);
    }

    // Allocates the block and fills every pending slot (null for a request of
    // size 0). False when a request overflowed or the block could not be
    // allocated; every pending slot is then null.
    bool Commit();
    void FreeAll();

    std::size_t GetPendingBytes() const { return total_; }
    std::size_t GetBlockCount() const { return blocks_.size(); }

private:
    using AssignFunction = void (*)(void* slot, std::byte* address);
    template <typename T>
    static void Assign(void* slot, std::byte* address)
    {
        *static_cast<T**>(slot) = reinterpret_cast<T*>(address);
    }

    struct Request {
        void* slot;
        AssignFunction assign;
        std::size_t bytes;
    };

    bool Add(void* slot, AssignFunction assign, std::size_t bytes, std::size_t alignment);
    void Clear();

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t total_ = 0;
    std::vector<Request> requests_;
    bool overflowed_ = false;
};
