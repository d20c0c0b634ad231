#pragma once
#include "platform/d3d8/Types.h"

#include <cstdint>

// Usage of a vertex or index buffer: WRITEONLY, plus DYNAMIC for a dynamic
// buffer, plus SOFTWAREPROCESSING on a software or mixed device.
DWORD rdiBufferUsage(bool dynamic);
// Bytes per vertex of a flexible vertex format.
std::uint32_t rdiGetFvfSize(DWORD fvf);

// A buffer in the lowest free slot; slot or -1. With FVF 0 the buffer holds
// vertexCount x stride bytes and the record keeps the stride.
int rdCreateVertexBuffer(DWORD fvf, std::uint32_t vertexCount, bool dynamic, std::uint32_t stride);
int rdCreateIndexBuffer(std::uint32_t indexCount, bool dynamic);
void rdReleaseVertexBuffer(int slot);
void rdReleaseIndexBuffer(int slot);
void rdReleaseAllVertexBuffers();
void rdReleaseAllIndexBuffers();

// Explicit locks of static buffers: the write pointer and the record's lock
// pointer point at the locked range, and the slot becomes current. The
// unlock clears both pointers.
void rdLockVertexBuffer(int slot, std::uint32_t firstVertex, std::uint32_t vertexCount);
void rdUnlockVertexBuffer();
void rdLockIndexBuffer(int slot, std::uint32_t firstIndex, std::uint32_t indexCount);
void rdUnlockIndexBuffer();
// Copies byteCount bytes to the slot's lock pointer and advances it; a write
// past the end of the locked range, or without a lock, is dropped.
void rdWriteVertexBufferBytes(const void* source, std::uint32_t byteCount, int slot);
std::uint32_t rdGetCurrentVertexCount();
