#pragma once
#include "render/BufferOwner.h"

#include <cstdint>
#include <memory>
#include <vector>

enum BufferPoolType : int {
    kVertexBufferPool = 100,
    kIndexBufferPool = 101,
};

// Ranges of a few large static vertex or index buffers of the device layer,
// handed out by best fit. When no room is left the pool takes a block back
// from its owner: the least used one, chosen by an age that grows with use
// and decays over time. Sizes and offsets count elements.
class BufferPool {
public:
    static constexpr std::uint32_t kMaxAge = 1000;
    static constexpr int kNodesPerChunk = 1024;

    // Null when the pool cannot be allocated.
    static BufferPool* Create(int type, std::uint32_t fvf, std::uint32_t stride, std::uint32_t bufferSize,
                              int initialBuffers, int maxBuffers, std::uint32_t initialAge, std::uint32_t ageGain,
                              std::uint32_t ageDecay);
    static void Destroy(BufferPool* pool);

    BufferPool(int type, std::uint32_t fvf, std::uint32_t stride, std::uint32_t bufferSize, int initialBuffers,
               int maxBuffers, std::uint32_t initialAge, std::uint32_t ageGain, std::uint32_t ageDecay);
    ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // A block of exactly `size` elements, in use by `owner`; null when the
    // request exceeds a buffer or no buffer exists.
    BufferBlock* Allocate(std::uint32_t size, BufferOwner* owner);
    // Takes a block back: it becomes free room and its owner is told.
    void ReleaseBlock(BufferBlock* block);
    void TouchBlock(BufferBlock* block);
    // One ageing step; ageing and merging happen on every 5th and 10th call
    // counted over all pools.
    void Tick();
    // Takes every block back, then merges the free room.
    void EvictAll();
    // 0, or -1 at the maximum or when the device refuses the buffer.
    int AddBuffer();
    void MergeFreeBlocks();
    void AgeBlocks();

    int GetType() const { return type_; }
    std::uint32_t GetStride() const { return stride_; }
    std::uint32_t GetBufferSize() const { return bufferSize_; }
    int GetBufferCount() const { return bufferCount_; }
    // The block list: blocks of one buffer follow each other in offset order.
    const BufferBlock* GetFirstBlock() const { return blocks_; }

private:
    BufferBlock* NewNode();
    void FreeNode(BufferBlock* node);
    void TakeBack(BufferBlock* block);

    int type_;
    std::uint32_t fvf_;
    std::uint32_t stride_;
    int initialBuffers_;
    int maxBuffers_;
    std::uint32_t bufferSize_;
    std::uint32_t initialAge_;
    std::uint32_t ageGain_;
    std::uint32_t ageDecay_;
    int bufferCount_ = 0;
    BufferBlock* freeNodes_ = nullptr;
    std::vector<std::unique_ptr<BufferBlock[]>> nodeChunks_;
    BufferBlock* blocks_ = nullptr;
};
