#pragma once
#include "foundation/Vector3.h"

#include <cstddef>
#include <memory>

constexpr int kFirstVertexBlockSize = 300000;
constexpr int kMinVertexBlockSize = 30000;

// A run of vertices that per-frame arrays are carved from.
struct VertexBlock {
    explicit VertexBlock(int count);

    std::unique_ptr<Vector3[]> storage;
    Vector3* begin = nullptr;
    Vector3* current = nullptr;
    Vector3* end = nullptr;
    VertexBlock* next = nullptr;
};

// Count consecutive vertices from the active block, from a spare one, or
// from a new block of max(2 count, 30000).
Vector3* AllocateVertices(int count);
// Every active block but the first-made one goes to the spare list; the
// first one is emptied.
void RewindVertexBlocks();
// Only the first-made block remains.
void FreeSpareVertexBlocks();
const VertexBlock* GetActiveVertexBlocks();
const VertexBlock* GetSpareVertexBlocks();
