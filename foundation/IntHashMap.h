#pragma once
#include <array>
#include <cstdint>
#include <vector>

// A map from 32-bit keys to 32-bit values over 1,024 chained buckets
// (bucket = key AND 0x3FF), each chain in insertion order.
class IntHashMap {
public:
    IntHashMap();

    void Set(std::int32_t key, std::uint32_t value);
    bool Lookup(std::int32_t key, std::uint32_t* value) const;
    void RemoveAll();

    static constexpr int kBucketCount = 1024;

private:
    static constexpr std::int32_t kNone = -1;
    struct Node {
        std::uint32_t value;
        std::int32_t key;
        std::int32_t next;
    };
    std::int32_t AllocNode();
    static std::uint32_t BucketOf(std::int32_t key) { return static_cast<std::uint32_t>(key) & 0x3FF; }

    std::array<std::int32_t, kBucketCount> heads_;
    std::int32_t freeList_ = kNone;
    std::vector<Node> nodes_;
};
