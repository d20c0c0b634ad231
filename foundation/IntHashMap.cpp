/*
 * Chains live in one node vector and are linked by index, so they survive the vector moving its
 * storage as it grows. Set replaces the value of a key already present, else appends to its chain.
 */
#include "foundation/IntHashMap.h"

IntHashMap::IntHashMap()
{
    heads_.fill(kNone);
}

std::int32_t IntHashMap::AllocNode()
{
    std::int32_t index = freeList_;
    if (index != kNone) {
        freeList_ = nodes_[index].next;
    } else {
        index = static_cast<std::int32_t>(nodes_.size());
        nodes_.push_back({});
    }
    nodes_[index].next = kNone;
    return index;
}

void IntHashMap::Set(std::int32_t key, std::uint32_t value)
{
    // Keys 5 and 1029 both fall into bucket 5, so the walk must compare whole keys.
    std::uint32_t bucket = BucketOf(key);
    std::int32_t tail = kNone;
    for (std::int32_t i = heads_[bucket]; i != kNone; i = nodes_[i].next) {
        if (nodes_[i].key == key) {
            nodes_[i].value = value;
            return;
        }
        tail = i;
    }
    std::int32_t index = AllocNode();
    nodes_[index].key = key;
    nodes_[index].value = value;
    if (tail == kNone)
        heads_[bucket] = index;
    else
        nodes_[tail].next = index;
}

bool IntHashMap::Lookup(std::int32_t key, std::uint32_t* value) const
{
    for (std::int32_t i = heads_[BucketOf(key)]; i != kNone; i = nodes_[i].next) {
        if (nodes_[i].key == key) {
            if (value)
                *value = nodes_[i].value;
            return true;
        }
    }
    return false;
}

void IntHashMap::RemoveAll()
{
    // The heads must be reset together with the nodes, or they would index an empty vector.
    heads_.fill(kNone);
    freeList_ = kNone;
    nodes_.clear();
    nodes_.shrink_to_fit();
}
