/*
 * Hands out ranges of static vertex or index buffers and takes them back when space runs out. The
 * ranges lie in one linked list, where those of one buffer stand together in offset order;
 * splitting keeps that order and merging relies on it. Allocate tries a free range, then a new
 * buffer, then the block of lowest age that is large enough. Touching a block raises its age and
 * ageing lowers it, so blocks in steady use last longer. An owner learns through its callback that
 * its block is gone.
 */
#include "render/BufferPool.h"

#include "render/RenderDeviceBuffers.h"

#include <algorithm>
#include <new>

namespace {
// Shared by all pools.
int g_poolFrame = 0;

bool InUse(const BufferBlock* block) { return block->flags & kBufferBlockInUse; }
}

BufferPool* BufferPool::Create(int type, std::uint32_t fvf, std::uint32_t stride, std::uint32_t bufferSize,
                               int initialBuffers, int maxBuffers, std::uint32_t initialAge, std::uint32_t ageGain,
                               std::uint32_t ageDecay)
{
    return new (std::nothrow)
        BufferPool(type, fvf, stride, bufferSize, initialBuffers, maxBuffers, initialAge, ageGain, ageDecay);
}

void BufferPool::Destroy(BufferPool* pool) { delete pool; }

BufferPool::BufferPool(int type, std::uint32_t fvf, std::uint32_t stride, std::uint32_t bufferSize,
                       int initialBuffers, int maxBuffers, std::uint32_t initialAge, std::uint32_t ageGain,
                       std::uint32_t ageDecay)
    : type_(type), fvf_(fvf), stride_(stride), initialBuffers_(initialBuffers), maxBuffers_(maxBuffers),
      bufferSize_(bufferSize), initialAge_(initialAge), ageGain_(ageGain), ageDecay_(ageDecay)
{
    for (int i = 0; i < initialBuffers_; ++i)
        AddBuffer();
}

BufferPool::~BufferPool()
{
    // Owners drop their pointers while the nodes still exist, and the merge leaves one block per
    // buffer, so the loop below releases each slot once.
    EvictAll();
    for (const BufferBlock* block = blocks_; block; block = block->next) {
        if (type_ == kVertexBufferPool)
            rdReleaseVertexBuffer(block->bufferSlot);
        else
            rdReleaseIndexBuffer(block->bufferSlot);
    }
}

// Nodes live in chunks that are kept while the pool runs, so a block's address stays valid as the
// list changes. A reused node is reset first.
BufferBlock* BufferPool::NewNode()
{
    if (!freeNodes_) {
        nodeChunks_.push_back(std::make_unique<BufferBlock[]>(kNodesPerChunk));
        BufferBlock* chunk = nodeChunks_.back().get();
        for (int i = 0; i < kNodesPerChunk; ++i)
            FreeNode(&chunk[i]);
    }
    BufferBlock* node = freeNodes_;
    freeNodes_ = node->next;
    *node = BufferBlock{};
    return node;
}

void BufferPool::FreeNode(BufferBlock* node)
{
    node->next = freeNodes_;
    freeNodes_ = node;
}

// Returns 0 with the new buffer as one free block at the head of the list, or -1 when the pool is
// full or no buffer could be created.
int BufferPool::AddBuffer()
{
    if (bufferCount_ >= maxBuffers_)
        return -1;
    const int slot = type_ == kVertexBufferPool ? rdCreateVertexBuffer(fvf_, bufferSize_, false, stride_)
                                                : rdCreateIndexBuffer(bufferSize_, false);
    if (slot < 0)
        return -1;
    BufferBlock* block = NewNode();
    block->flags = type_ == kVertexBufferPool ? std::uint32_t{kBufferBlockVertex} : 0u;
    block->size = bufferSize_;
    block->age = initialAge_;
    block->bufferSlot = slot;
    block->next = blocks_;
    blocks_ = block;
    ++bufferCount_;
    return 0;
}

BufferBlock* BufferPool::Allocate(std::uint32_t size, BufferOwner* owner)
{
    if (size > bufferSize_)
        return nullptr;
    BufferBlock* bestFree = nullptr;
    BufferBlock* oldest = nullptr;
    for (BufferBlock* block = blocks_; block; block = block->next) {
        if (block->size < size)
            continue;
        if (!InUse(block)) {
            if (!bestFree || block->size < bestFree->size)
                bestFree = block;
        } else if (!oldest || block->age < oldest->age) {
            oldest = block;
        }
    }

    BufferBlock* taken = bestFree;
    // The new block is the head and spans a whole buffer, so the size check at the top ensures
    // that it fits.
    if (!taken && AddBuffer() == 0) {
        taken = blocks_;
    } else if (!taken && oldest) {
        ReleaseBlock(oldest);
        taken = oldest;
    } else if (!taken) {
        // Reached when no block, free or in use, is large enough: a buffer of 100 cut into tens
        // can't serve 50 until evicting everything joins it again.
        EvictAll();
        if (!blocks_ || blocks_->size < size)
            return nullptr;
        taken = blocks_;
    }

    // The tail becomes a free block right behind: 300 taken from a block of 1000 at offset 0
    // leaves 700 at offset 300.
    if (taken->size > size) {
        BufferBlock* rest = NewNode();
        rest->flags = taken->flags & kBufferBlockVertex;
        rest->offset = taken->offset + size;
        rest->size = taken->size - size;
        rest->age = taken->age;
        rest->bufferSlot = taken->bufferSlot;
        rest->next = taken->next;
        taken->next = rest;
    }
    taken->flags |= kBufferBlockInUse;
    taken->size = size;
    taken->age = initialAge_;
    taken->owner = owner;
    return taken;
}

void BufferPool::TakeBack(BufferBlock* block)
{
    // The flag goes first, so an owner that calls ReleaseBlock from its callback finds nothing
    // left to release.
    block->flags &= ~kBufferBlockInUse;
    if (block->owner)
        block->owner->OnBufferReleased(block);
}

void BufferPool::ReleaseBlock(BufferBlock* block)
{
    if (block && InUse(block))
        TakeBack(block);
}

void BufferPool::TouchBlock(BufferBlock* block)
{
    if (block && InUse(block))
        block->age = std::min(block->age + ageGain_, kMaxAge);
}

void BufferPool::Tick()
{
    ++g_poolFrame;
    if (g_poolFrame == 5)
        AgeBlocks();
    if (g_poolFrame == 10) {
        MergeFreeBlocks();
        g_poolFrame = 0;
    }
}

void BufferPool::EvictAll()
{
    for (BufferBlock* block = blocks_; block; block = block->next)
        if (InUse(block))
            TakeBack(block);
    MergeFreeBlocks();
}

void BufferPool::MergeFreeBlocks()
{
    BufferBlock* block = blocks_;
    while (block) {
        BufferBlock* next = block->next;
        if (!InUse(block) && next && !InUse(next) && next->bufferSlot == block->bufferSlot) {
            // Stays on the grown block, so a whole run of free ones joins in one pass.
            block->size += next->size;
            block->next = next->next;
            FreeNode(next);
        } else {
            block = next;
        }
    }
}

void BufferPool::AgeBlocks()
{
    // Ages stop at 0; an unsigned age taken below it would wrap and make the stalest block look
    // the freshest.
    for (BufferBlock* block = blocks_; block; block = block->next)
        if (InUse(block))
            block->age = block->age > ageDecay_ ? block->age - ageDecay_ : 0;
}
