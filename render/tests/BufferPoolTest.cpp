/*
 * Checks how a buffer pool carves blocks out of vertex and index buffers, takes them back and
 * tells their owners. The tests allocate and release blocks on a windowed device and compare the
 * block list as offset, size and in-use triples, so a wrong split, merge or order shows. Recording
 * owners collect the release calls. The fixture destroys the pools made through VertexPool, which
 * releases blocks still in use, so the owners must live until then.
 */
#include "render/BufferPool.h"
#include "render/RenderDeviceBuffers.h"
#include "testing/RenderDeviceFixture.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

// Keeps the released blocks in call order. The pool has to clear the in-use flag before it calls
// the owner, which the check inside the callback enforces for every test.
struct RecordingOwner : BufferOwner {
    void OnBufferReleased(BufferBlock* block) override
    {
        EXPECT_FALSE(block->flags & kBufferBlockInUse);
        released.push_back(block);
    }
    std::vector<BufferBlock*> released;
};

// (offset, size, in use) of every block in list order.
using BlockView = std::tuple<std::uint32_t, std::uint32_t, bool>;
// Offsets restart at 0 with each buffer, so in a pool of several buffers the same offset can
// appear more than once.
std::vector<BlockView> Blocks(const BufferPool& pool)
{
    std::vector<BlockView> result;
    for (const BufferBlock* block = pool.GetFirstBlock(); block; block = block->next)
        result.emplace_back(block->offset, block->size, (block->flags & kBufferBlockInUse) != 0);
    return result;
}

class BufferPoolTest : public RenderDeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(OpenWindowed()); }
    void TearDown() override
    {
        // The owners are fixture members and are destroyed only after TearDown, so the release
        // calls made here still reach living objects.
        for (BufferPool* pool : pools)
            BufferPool::Destroy(pool);
    }

    // The pool belongs to the fixture. The reference stays valid when later calls grow the vector,
    // because the vector holds pointers and not pools.
    BufferPool& VertexPool(std::uint32_t size, int initial, int maximum, std::uint32_t age = 10,
                           std::uint32_t gain = 2, std::uint32_t decay = 1)
    {
        pools.push_back(BufferPool::Create(kVertexBufferPool, 0, 32, size, initial, maximum, age, gain, decay));
        return *pools.back();
    }

    std::vector<BufferPool*> pools;
    RecordingOwner owner, other;
    RecordingOwner owners[3];
};

TEST_F(BufferPoolTest, NewPoolHasOneFreeBlockPerBuffer)
{
    BufferPool& pool = VertexPool(100, 2, 4);
    EXPECT_EQ(pool.GetBufferCount(), 2);
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 100, false}, {0, 100, false}}));
    EXPECT_EQ(pool.GetFirstBlock()->bufferSlot, 1); // the newest buffer heads the list
    EXPECT_TRUE(pool.GetFirstBlock()->flags & kBufferBlockVertex);
    // A vertex pool counts in vertices: 100 of them at a stride of 32 give a capacity of 3200. The
    // index pool below, with stride 0, passes its size of 300 on unchanged.
    EXPECT_EQ(g_renderDevice.vertexBuffers[0]->stride, 32u);
    EXPECT_EQ(g_renderDevice.vertexBuffers[0]->capacity, 3200u);

    BufferPool* indices = BufferPool::Create(kIndexBufferPool, 0, 0, 300, 1, 1, 10, 2, 1);
    pools.push_back(indices);
    EXPECT_EQ(g_renderDevice.indexBuffers[0]->capacity, 300u);
    EXPECT_FALSE(indices->GetFirstBlock()->flags & kBufferBlockVertex);
}

TEST_F(BufferPoolTest, BestFitTakesTheSmallestFreeBlockThatHolds)
{
    BufferPool& pool = VertexPool(200, 1, 1);
    BufferBlock* a = pool.Allocate(100, &owner);
    BufferBlock* b = pool.Allocate(40, &owner);
    BufferBlock* c = pool.Allocate(60, &owner);
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 100, true}, {100, 40, true}, {140, 60, true}}));
    pool.ReleaseBlock(a);
    pool.ReleaseBlock(c);
    EXPECT_EQ(owner.released, (std::vector<BufferBlock*>{a, c}));

    // The free blocks hold 100 and 60, so a request for 50 would leave 50 or 10. The block of 60
    // wins, keeps its node and is split into 50 in use and 10 free.
    BufferBlock* d = pool.Allocate(50, &other);
    EXPECT_EQ(d, c);
    EXPECT_EQ(d->owner, &other);
    EXPECT_EQ(d->age, 10u);
    EXPECT_EQ(Blocks(pool),
              (std::vector<BlockView>{{0, 100, false}, {100, 40, true}, {140, 50, true}, {190, 10, false}}));
    EXPECT_EQ(b->offset, 100u);
}

TEST_F(BufferPoolTest, EqualLeftoversTakeTheFirstInListOrder)
{
    BufferPool& pool = VertexPool(90, 1, 1);
    BufferBlock* a = pool.Allocate(30, &owner);
    pool.Allocate(30, &owner);
    BufferBlock* c = pool.Allocate(30, &owner);
    // Released in reverse order, so that a pool preferring the block freed first or the one
    // nearest the end would return offset 60 and not 0.
    pool.ReleaseBlock(c);
    pool.ReleaseBlock(a);
    EXPECT_EQ(pool.Allocate(30, &owner)->offset, 0u);
}

TEST_F(BufferPoolTest, TooSmallFreeRoomAddsABufferBelowTheMaximum)
{
    BufferPool& pool = VertexPool(100, 1, 2);
    BufferBlock* first = pool.Allocate(80, &owner);
    // Only 20 are left in the first buffer, and a second one is still allowed, so the pool grows
    // and takes nothing back. The new buffer's blocks come before the old ones in the list.
    BufferBlock* second = pool.Allocate(50, &owner);
    EXPECT_EQ(pool.GetBufferCount(), 2);
    EXPECT_EQ(second->offset, 0u);
    EXPECT_NE(second->bufferSlot, first->bufferSlot);
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 50, true}, {50, 50, false}, {0, 80, true}, {80, 20, false}}));
    EXPECT_TRUE(owner.released.empty());
}

TEST_F(BufferPoolTest, AtTheMaximumTheFirstLeastAgedBlockIsTakenBack)
{
    BufferPool& pool = VertexPool(90, 1, 1, 8, 4);
    BufferBlock* blocks[3];
    for (int i = 0; i < 3; ++i)
        blocks[i] = pool.Allocate(30, &owners[i]);
    pool.TouchBlock(blocks[0]); // ages 12, 8, 8
    // Blocks 1 and 2 tie at age 8, and the earlier one in the list is taken. Its 30 are split into
    // 20 for the new owner and 10 free.
    BufferBlock* taken = pool.Allocate(20, &other);
    EXPECT_EQ(taken, blocks[1]);
    EXPECT_EQ(owners[1].released, (std::vector<BufferBlock*>{blocks[1]}));
    EXPECT_TRUE(owners[0].released.empty() && owners[2].released.empty());
    EXPECT_EQ(taken->offset, 30u);
    EXPECT_EQ(taken->owner, &other);
    EXPECT_EQ(Blocks(pool),
              (std::vector<BlockView>{{0, 30, true}, {30, 20, true}, {50, 10, false}, {60, 30, true}}));
}

TEST_F(BufferPoolTest, WithNothingToTakeBackEverythingIsEvicted)
{
    BufferPool& pool = VertexPool(100, 1, 1);
    BufferBlock* blocks[3] = {pool.Allocate(40, &owners[0]), pool.Allocate(40, &owners[1]),
                              pool.Allocate(20, &owners[2])};
    // No single block holds 50 (they have 40, 40 and 20), so taking one back cannot help. All
    // three owners lose their blocks, and the joined 100 are split into 50 and 50.
    BufferBlock* big = pool.Allocate(50, &other);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(owners[i].released, (std::vector<BufferBlock*>{blocks[i]})) << i;
    EXPECT_EQ(big->offset, 0u);
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 50, true}, {50, 50, false}}));
}

TEST_F(BufferPoolTest, RequestsBeyondABufferGetNothing)
{
    BufferPool& pool = VertexPool(100, 1, 1);
    BufferBlock* kept = pool.Allocate(60, &owner);
    // A request larger than a whole buffer must be refused before anything is evicted: no eviction
    // could make room for 101 in 100.
    EXPECT_EQ(pool.Allocate(101, &other), nullptr);
    EXPECT_TRUE(owner.released.empty());
    EXPECT_TRUE(kept->flags & kBufferBlockInUse);
    pool.EvictAll();
    EXPECT_EQ(pool.Allocate(101, &other), nullptr);
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 100, false}}));
}

TEST_F(BufferPoolTest, FreeNeighboursStaySeparateUntilMerged)
{
    BufferPool& pool = VertexPool(100, 2, 2);
    BufferBlock* a = pool.Allocate(30, &owner);
    // The second request goes into the 70 left in the same buffer, a closer fit than the untouched
    // buffer of 100.
    BufferBlock* b = pool.Allocate(30, &owner);
    pool.ReleaseBlock(a);
    pool.ReleaseBlock(b);
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 30, false}, {30, 30, false}, {60, 40, false}, {0, 100, false}}));
    pool.MergeFreeBlocks();
    // Blocks of different buffers are never joined.
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 100, false}, {0, 100, false}}));
}

TEST_F(BufferPoolTest, MergingStopsAtBlocksInUse)
{
    BufferPool& pool = VertexPool(100, 1, 1);
    BufferBlock* a = pool.Allocate(10, &owner);
    BufferBlock* b = pool.Allocate(10, &owner);
    pool.Allocate(10, &owner);
    BufferBlock* d = pool.Allocate(10, &owner);
    pool.ReleaseBlock(a);
    pool.ReleaseBlock(b);
    pool.ReleaseBlock(d);
    // The first two blocks join into 20. The released fourth block joins the unused tail, 10 + 60
    // = 70, but not across the block in use at 20.
    pool.MergeFreeBlocks();
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 20, false}, {20, 10, true}, {30, 70, false}}));
}

TEST_F(BufferPoolTest, AgesGrowWithUseAndDecayOverTime)
{
    BufferPool& capped = VertexPool(100, 1, 1, 999, 2, 1);
    BufferBlock* block = capped.Allocate(10, &owner);
    // 999 plus a gain of 2 would be 1001; the age stops at 1000.
    capped.TouchBlock(block);
    EXPECT_EQ(block->age, 1000u);
    capped.TouchBlock(block);
    EXPECT_EQ(block->age, 1000u);
    // Touching null or a free block changes nothing; the free block keeps the starting age of 999.
    capped.TouchBlock(nullptr);
    BufferBlock* freeBlock = block->next;
    capped.TouchBlock(freeBlock);
    EXPECT_EQ(freeBlock->age, 999u);

    BufferPool& zero = VertexPool(100, 1, 1, 1, 2, 1);
    BufferBlock* young = zero.Allocate(10, &owner);
    zero.AgeBlocks();
    EXPECT_EQ(young->age, 0u);
    // The age is unsigned, so a second decay must stop at 0: wrapping round would turn the oldest
    // block into the last one to be taken back.
    zero.AgeBlocks();
    EXPECT_EQ(young->age, 0u);
    EXPECT_EQ(young->next->age, 1u); // free blocks do not age
}

TEST_F(BufferPoolTest, TenTicksAgeOnceAndMergeOnce)
{
    BufferPool& pool = VertexPool(100, 1, 1, 10, 2, 3);
    BufferBlock* a = pool.Allocate(30, &owner);
    BufferBlock* b = pool.Allocate(30, &owner);
    pool.ReleaseBlock(a);
    // With a decay of 3 the age goes from 10 to 7, which shows one ageing in ten ticks. No two
    // free blocks are neighbours yet, so the list keeps three entries.
    for (int i = 0; i < 10; ++i)
        pool.Tick();
    EXPECT_EQ(b->age, 7u);
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 30, false}, {30, 30, true}, {60, 40, false}}));
    pool.ReleaseBlock(b);
    for (int i = 0; i < 10; ++i)
        pool.Tick();
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 100, false}}));
}

TEST_F(BufferPoolTest, ReleasingTwiceTellsTheOwnerOnce)
{
    BufferPool& pool = VertexPool(100, 1, 1);
    BufferBlock* block = pool.Allocate(10, &owner);
    pool.ReleaseBlock(block);
    // The block is already free here, so this call and the one with null must not reach the owner.
    pool.ReleaseBlock(block);
    pool.ReleaseBlock(nullptr);
    EXPECT_EQ(owner.released.size(), 1u);
}

TEST_F(BufferPoolTest, ManyBlocksComeFromSeveralNodeChunks)
{
    BufferPool& pool = VertexPool(3000, 1, 1);
    std::vector<BufferBlock*> blocks;
    for (int i = 0; i < 2500; ++i)
        blocks.push_back(pool.Allocate(1, &owner));
    // The offsets are read only after all allocations, so this also checks that earlier block
    // nodes stay where they are while more are made.
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(blocks[i]->offset, static_cast<std::uint32_t>(i));
    pool.EvictAll();
    EXPECT_EQ(owner.released.size(), 2500u);
    EXPECT_EQ(Blocks(pool), (std::vector<BlockView>{{0, 3000, false}}));
}

TEST_F(BufferPoolTest, DestroyTellsTheOwnersAndReleasesTheBuffers)
{
    // Created directly and not through VertexPool, since the test destroys the pool itself and
    // TearDown would destroy it a second time.
    BufferPool* pool = BufferPool::Create(kIndexBufferPool, 0, 0, 100, 2, 2, 10, 2, 1);
    BufferBlock* block = pool->Allocate(10, &owner);
    ASSERT_TRUE(g_renderDevice.indexBuffers[0] && g_renderDevice.indexBuffers[1]);
    BufferPool::Destroy(pool);
    EXPECT_EQ(owner.released, (std::vector<BufferBlock*>{block}));
    EXPECT_FALSE(g_renderDevice.indexBuffers[0] || g_renderDevice.indexBuffers[1]);
    BufferPool::Destroy(nullptr);
}

TEST_F(BufferPoolTest, FailedBufferCreationLeavesNoBlock)
{
    backend.FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    // The pool object exists even though its first buffer could not be made; it just starts with
    // an empty block list.
    BufferPool& pool = VertexPool(100, 1, 2);
    EXPECT_EQ(pool.GetBufferCount(), 0);
    EXPECT_EQ(pool.GetFirstBlock(), nullptr);

    backend.FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    // With no blocks the pool tries to add a buffer, which fails again. There is nothing to evict
    // either, so the result is null.
    EXPECT_EQ(pool.Allocate(10, &owner), nullptr);
    EXPECT_EQ(pool.GetFirstBlock(), nullptr);

    BufferBlock* block = pool.Allocate(10, &owner); // the device recovered
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->bufferSlot, 0);
    EXPECT_EQ(pool.GetBufferCount(), 1);

    backend.FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    // Only 90 are free beside the block of 10, and a second buffer cannot be made, so the pool
    // evicts its only block and reuses slot 0.
    BufferBlock* evicting = pool.Allocate(95, &other); // cannot grow: takes the block back
    ASSERT_NE(evicting, nullptr);
    EXPECT_EQ(evicting->bufferSlot, 0);
    EXPECT_EQ(owner.released, (std::vector<BufferBlock*>{block}));
}

TEST_F(BufferPoolTest, WithoutADeviceAllocationFailsCleanly)
{
    // The device goes first, so creating the pool, allocating and the later Destroy in TearDown
    // all run without one.
    rdShutdown();
    BufferPool& pool = VertexPool(100, 1, 1);
    EXPECT_EQ(pool.Allocate(10, &owner), nullptr);
    EXPECT_EQ(pool.GetFirstBlock(), nullptr);
}

} // namespace
