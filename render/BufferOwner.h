#pragma once
#include <cstdint>

class BufferOwner;

enum BufferBlockFlag : std::uint32_t {
    kBufferBlockInUse = 0x1,
    kBufferBlockVertex = 0x2, // the block lies in a vertex pool's buffer
};

// A range of one static vertex or index buffer of a buffer pool.
struct BufferBlock {
    BufferBlock* next = nullptr;
    std::uint32_t flags = 0;
    std::uint32_t offset = 0; // in elements
    std::uint32_t size = 0;   // in elements
    std::uint32_t age = 0;
    int bufferSlot = -1;
    BufferOwner* owner = nullptr;
};

// Told when a pool takes a block back; it must drop every pointer to it.
class BufferOwner {
public:
    virtual void OnBufferReleased(BufferBlock* block) = 0;

protected:
    ~BufferOwner() = default;
};
