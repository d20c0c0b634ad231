#pragma once
#include "platform/d3d8/Types.h"

#include <cstdint>

// Where the next vertex bytes of the open batch (or explicit lock) go.
// Drawing code may write through it and advance it itself.
extern std::uint8_t* rdVertexWritePointer;

// Chooses the lowest dynamic vertex buffer of this FVF and, with a minimum
// other than -1, the lowest dynamic index buffer holding that many indices.
bool rdSetVertexFormat(DWORD fvf, int minimumIndices);
// Map room for a batch: appended behind the earlier batches (NOOVERWRITE)
// while it fits, else from the start (DISCARD). A batch larger than the
// whole buffer, or one after a failed rdSetVertexFormat, is refused: no lock,
// null write pointers.
void rdBeginPrimitive(D3DPRIMITIVETYPE type, std::uint32_t vertexCount);
void rdBeginIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t vertexCount, std::uint32_t indexCount);
// Closes the open batch and draws what was written unless noDraw is set.
void rdEndPrimitive(bool noDraw);
void rdDrawLastBatch();

// Writes at the write pointers and advances them; a write that would pass
// the end of the locked range is dropped.
void rdEmitFloat3(float a, float b, float c);
void rdEmitFloat2(float a, float b);
void rdEmitDword(DWORD value);
void rdEmitBytes(const void* source, std::uint32_t byteCount);
void rdEmitIndices(const std::uint16_t* source, std::uint32_t count);
void rdEmitIndicesOffset(const std::uint16_t* source, std::uint32_t count, std::uint16_t offset);
void rdEmitTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c);

// Primitives drawn from this many vertices or indices; -1 for an unknown type.
int rdiPrimitiveCount(D3DPRIMITIVETYPE type, std::uint32_t count);

// Automatic batching of many small indexed pieces into batches of one size.
void rdBeginBatch(D3DPRIMITIVETYPE type, std::uint32_t verticesPerBatch, std::uint32_t indicesPerBatch);
// First vertex of the reserved room within the batch; a request larger than
// the batch size is refused (0, nothing reserved).
std::uint16_t rdReserveBatch(std::uint32_t vertexCount, std::uint32_t indexCount);
void rdEndBatch();

// The next batch of every dynamic vertex buffer starts over with DISCARD.
void rdDiscardDynamicBuffers();
