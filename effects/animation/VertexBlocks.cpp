/*
 * Hands out runs of vertices by moving a pointer through large blocks, so a run costs little and
 * is not freed on its own. Blocks sit on an active list, whose head is carved from, or on a spare
 * list awaiting reuse. A rewind empties the active list down to the first block, after which
 * earlier runs may be handed out again.
 */
#include "effects/animation/VertexBlocks.h"

#include <algorithm>

namespace {

// The first block stays at the tail of the active list for the whole run.
struct VertexBlockLists {
    VertexBlock* active = nullptr;
    VertexBlock* spare = nullptr;
    VertexBlock* first = nullptr;

    VertexBlockLists()
    {
        first = new VertexBlock(kFirstVertexBlockSize);
        active = first;
    }
    ~VertexBlockLists()
    {
        for (VertexBlock* list : {active, spare}) {
            while (list) {
                VertexBlock* next = list->next;
                delete list;
                list = next;
            }
        }
    }
};

VertexBlockLists& Lists()
{
    static VertexBlockLists lists;
    return lists;
}

// Builds the lists during static initialization, so the large first block is not allocated in the
// middle of a frame.
const bool g_firstBlockMade = (Lists(), true);

} // namespace

VertexBlock::VertexBlock(int count)
    : storage(std::make_unique_for_overwrite<Vector3[]>(static_cast<std::size_t>(count)))
{
    begin = storage.get();
    current = begin;
    end = begin + count;
}

namespace {

VertexBlock* PushActiveBlock(int count)
{
    VertexBlockLists& lists = Lists();
    auto* block = new VertexBlock(count);
    block->next = lists.active;
    lists.active = block;
    return block;
}

} // namespace

Vector3* AllocateVertices(int count)
{
    VertexBlockLists& lists = Lists();
    for (;;) {
        VertexBlock& block = *lists.active;
        // When the count does not fit, another block becomes the head and this one's tail stays
        // unused until the next rewind.
        if (block.end - block.current >= count) {
            Vector3* out = block.current;
            block.current += count;
            return out;
        }
        if (!lists.spare)
            break;
        VertexBlock* reused = lists.spare;
        lists.spare = reused->next;
        reused->current = reused->begin;
        reused->next = lists.active;
        lists.active = reused;
    }
    // A count of 20000 makes a block of 40000, a count of 10000 one of 30000.
    VertexBlock* block = PushActiveBlock(std::max(2 * count, kMinVertexBlockSize));
    block->current += count;
    return block->begin;
}

void RewindVertexBlocks()
{
    VertexBlockLists& lists = Lists();
    while (lists.active != lists.first) {
        VertexBlock* block = lists.active;
        lists.active = block->next;
        // Pushing reverses the order: active C, B, first becomes spare B, C, so B is reused first.
        block->next = lists.spare;
        lists.spare = block;
    }
    lists.first->current = lists.first->begin;
}

void FreeSpareVertexBlocks()
{
    RewindVertexBlocks();
    VertexBlockLists& lists = Lists();
    while (lists.spare) {
        VertexBlock* next = lists.spare->next;
        delete lists.spare;
        lists.spare = next;
    }
}

const VertexBlock* GetActiveVertexBlocks()
{
    return Lists().active;
}

const VertexBlock* GetSpareVertexBlocks()
{
    return Lists().spare;
}
