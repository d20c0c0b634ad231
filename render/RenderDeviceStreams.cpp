/*
 * Streams vertices and indices into dynamic Direct3D buffers and draws them batch by batch.
 * rdSetVertexFormat picks the buffers, a Begin call locks them behind the data already used, the
 * rdEmit functions copy bytes at the moving write pointers, and rdEndPrimitive unlocks, draws and
 * moves the used marks on by what was written. The chosen slots, the open batch and the last one
 * are kept in g_renderDevice.stream, so one batch can be open at a time. rdBeginBatch,
 * rdReserveBatch and rdEndBatch sit on top and pack small indexed pieces into batches of one size.
 */
#include "render/RenderDeviceStreams.h"

#include "platform/d3d8/Device.h"
#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/VertexBuffer.h"
#include "render/RenderDeviceState.h"

#include <cstring>

std::uint8_t* rdVertexWritePointer = nullptr;

namespace {
// NOOVERWRITE promises the driver that the bytes of earlier batches stay untouched, so it need not
// wait for the GPU to finish with them; DISCARD gives up the old contents for fresh memory.
constexpr DWORD kAppend = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
constexpr DWORD kRestart = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;

VertexBufferRecord* CurrentVertexBuffer()
{
    const int slot = g_renderDevice.stream.vertexBuffer;
    return slot >= 0 ? g_renderDevice.vertexBuffers[slot].get() : nullptr;
}

IndexBufferRecord* CurrentIndexBuffer()
{
    const int slot = g_renderDevice.stream.indexBuffer;
    return slot >= 0 ? g_renderDevice.indexBuffers[slot].get() : nullptr;
}

// Offset and size 0 lock the whole buffer, so the result is the buffer's first byte and callers
// add the used part themselves.
std::uint8_t* LockWhole(BufferResource* buffer, DWORD flags)
{
    BYTE* bytes = nullptr;
    return SUCCEEDED(buffer->Lock(0, 0, &bytes, flags)) ? bytes : nullptr;
}

// Both Begin functions run this before their checks, so that an early return leaves null pointers,
// on which the emit helpers drop their data, and no open batch, on which rdEndPrimitive returns at
// once.
void CloseRefusedBatch()
{
    StreamState& s = g_renderDevice.stream;
    s.batchOpen = 0;
    rdVertexWritePointer = nullptr;
    s.indexWrite = nullptr;
    s.vertexEnd = nullptr;
    s.indexEnd = nullptr;
}

void OpenBatch(D3DPRIMITIVETYPE type, const VertexBufferRecord& r, std::uint32_t vertices, std::uint32_t indices,
               bool indexed)
{
    StreamState& s = g_renderDevice.stream;
    s.batchOpen = 1;
    s.type = type;
    // The used mark is in bytes: 240 used at stride 24 makes vertex 10 the first of this batch.
    s.baseVertex = r.used / s.stride;
    s.declaredVertices = vertices;
    s.declaredIndices = indices;
    s.indexed = indexed ? 1 : 0;
    s.batchVertexStart = rdVertexWritePointer;
    s.batchIndexStart = s.indexWrite;
}

void Draw(D3DPRIMITIVETYPE type, std::uint32_t vertices, std::uint32_t primitives, bool indexed, std::uint32_t start)
{
    RenderDeviceState& rd = g_renderDevice;
    if (indexed)
        rd.device->DrawIndexedPrimitive(type, 0, vertices, start, primitives);
    else
        rd.device->DrawPrimitive(type, start, primitives);
    rd.statistics.frameVertices += vertices;
    rd.statistics.framePrimitives += primitives;
}

// Room for `bytes` more at `at`, inside the locked range ending at `end`.
bool Fits(const std::uint8_t* at, const std::uint8_t* end, std::size_t bytes)
{
    return at && end && bytes <= static_cast<std::size_t>(end - at);
}

void EmitVertexBytes(const void* source, std::size_t bytes)
{
    if (!Fits(rdVertexWritePointer, g_renderDevice.stream.vertexEnd, bytes))
        return;
    std::memcpy(rdVertexWritePointer, source, bytes);
    rdVertexWritePointer += bytes;
}

void EmitIndex(std::uint16_t index)
{
    StreamState& s = g_renderDevice.stream;
    if (!Fits(s.indexWrite, s.indexEnd, 2))
        return;
    std::memcpy(s.indexWrite, &index, 2);
    s.indexWrite += 2;
}
}

bool rdSetVertexFormat(DWORD fvf, int minimumIndices)
{
    RenderDeviceState& rd = g_renderDevice;
    StreamState& s = rd.stream;
    // Cleared first, so each failed return below leaves the Begin functions refusing batches.
    s.formatReady = 0;
    s.vertexBuffer = -1;
    if (!rd.device)
        return false;
    for (int slot = 0; slot < kMaxVertexBuffers && s.vertexBuffer < 0; ++slot)
        if (const auto& r = rd.vertexBuffers[slot]; r && r->dynamic && r->fvf == fvf)
            s.vertexBuffer = slot;
    if (s.vertexBuffer < 0)
        return false;
    // With a minimum of -1 no index buffer is chosen; rdBeginIndexedPrimitive then refuses, while
    // rdBeginPrimitive still works.
    s.indexBuffer = -1;
    if (minimumIndices != -1) {
        for (int slot = 0; slot < kMaxIndexBuffers && s.indexBuffer < 0; ++slot)
            if (const auto& q = rd.indexBuffers[slot];
                q && q->dynamic && static_cast<std::int32_t>(q->capacity) >= minimumIndices)
                s.indexBuffer = slot;
        if (s.indexBuffer < 0)
            return false;
    }
    const VertexBufferRecord& r = *rd.vertexBuffers[s.vertexBuffer];
    s.stride = r.stride;
    rd.device->SetStreamSource(0, r.buffer, r.stride);
    if (r.fvf != 0)
        rd.device->SetVertexShader(r.fvf);
    s.formatReady = 1;
    return true;
}

void rdBeginPrimitive(D3DPRIMITIVETYPE type, std::uint32_t vertexCount)
{
    StreamState& s = g_renderDevice.stream;
    VertexBufferRecord* r = CurrentVertexBuffer();
    CloseRefusedBatch();
    if (!s.formatReady || !r || !r->buffer || s.stride == 0 || std::uint64_t{s.stride} * vertexCount > r->capacity)
        return;
    // With capacity 1000, 800 bytes used and 15 vertices of stride 20, 800 + 300 passes the end,
    // so the batch starts over at 0.
    const bool restart = r->used + s.stride * vertexCount > r->capacity;
    std::uint8_t* start = LockWhole(r->buffer, restart ? kRestart : kAppend);
    if (!start)
        return;
    if (restart)
        r->used = 0;
    rdVertexWritePointer = start + r->used;
    s.vertexEnd = start + r->capacity;
    OpenBatch(type, *r, vertexCount, 0, false);
}

void rdBeginIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t vertexCount, std::uint32_t indexCount)
{
    StreamState& s = g_renderDevice.stream;
    VertexBufferRecord* r = CurrentVertexBuffer();
    IndexBufferRecord* q = CurrentIndexBuffer();
    CloseRefusedBatch();
    if (!s.formatReady || !r || !q || !r->buffer || !q->buffer || s.stride == 0 ||
        std::uint64_t{s.stride} * vertexCount > r->capacity || indexCount > q->capacity)
        return;
    // Vertex room is counted in bytes, index room in indices. If either runs out, both buffers
    // restart together, as they share one set of lock flags.
    const bool restart = r->used + s.stride * vertexCount > r->capacity || q->used + indexCount > q->capacity;
    const DWORD flags = restart ? kRestart : kAppend;
    std::uint8_t* vertices = LockWhole(r->buffer, flags);
    std::uint8_t* indices = vertices ? LockWhole(q->buffer, flags) : nullptr;
    if (!indices) {
        if (vertices)
            r->buffer->Unlock();
        return;
    }
    if (restart) {
        r->used = 0;
        q->used = 0;
    }
    rdVertexWritePointer = vertices + r->used;
    s.indexWrite = indices + 2 * static_cast<std::uint16_t>(q->used);
    s.vertexEnd = vertices + r->capacity;
    s.indexEnd = indices + q->size;
    OpenBatch(type, *r, vertexCount, indexCount, true);
}

void rdEndPrimitive(bool noDraw)
{
    RenderDeviceState& rd = g_renderDevice;
    StreamState& s = rd.stream;
    VertexBufferRecord* r = CurrentVertexBuffer();
    if (!s.batchOpen || !r)
        return;
    s.batchOpen = 0;
    // Direct3D needs the buffers unlocked before they are drawn from.
    r->buffer->Unlock();
    // Counts the vertices written, not those declared; a partly written vertex is cut off by the
    // division.
    const std::uint32_t v = static_cast<std::uint32_t>(rdVertexWritePointer - s.batchVertexStart) / s.stride;
    if (s.indexed) {
        IndexBufferRecord* q = CurrentIndexBuffer();
        const std::uint32_t i = static_cast<std::uint32_t>(s.indexWrite - s.batchIndexStart) / 2;
        q->buffer->Unlock();
        // The device adds the base vertex to each index, so a batch's indices count from 0
        // wherever its vertices lie in the buffer.
        rd.device->SetIndices(q->buffer, s.baseVertex);
        const int p = rdiPrimitiveCount(s.type, i);
        // Recorded even with noDraw, so that rdDrawLastBatch can draw the batch later from the
        // same buffer range.
        s.lastType = s.type;
        s.lastStartIndex = q->used;
        s.lastPrimitives = p > 0 ? static_cast<std::uint32_t>(p) : 0;
        s.lastVertices = v;
        s.lastIndexed = 1;
        if (v && s.lastPrimitives && !noDraw)
            Draw(s.type, v, s.lastPrimitives, true, q->used);
        q->used += i;
    } else {
        const int p = rdiPrimitiveCount(s.type, v);
        s.lastType = s.type;
        s.lastStartVertex = s.baseVertex;
        s.lastPrimitives = p > 0 ? static_cast<std::uint32_t>(p) : 0;
        s.lastVertices = v;
        s.lastIndexed = 0;
        if (v && s.lastPrimitives && !noDraw)
            Draw(s.type, v, s.lastPrimitives, false, s.baseVertex);
    }
    // Only written vertices count as used, so room declared but left unwritten goes to the next
    // batch.
    r->used += s.stride * v;
}

// Draws from the buffers and base vertex still bound on the device, so it must come before another
// format or stream is set.
void rdDrawLastBatch()
{
    const StreamState& s = g_renderDevice.stream;
    if (s.lastVertices && s.lastPrimitives)
        Draw(s.lastType, s.lastVertices, s.lastPrimitives, s.lastIndexed,
             s.lastIndexed ? s.lastStartIndex : s.lastStartVertex);
}

void rdEmitFloat3(float a, float b, float c)
{
    const float values[3] = {a, b, c};
    EmitVertexBytes(values, sizeof values);
}

void rdEmitFloat2(float a, float b)
{
    const float values[2] = {a, b};
    EmitVertexBytes(values, sizeof values);
}

void rdEmitDword(DWORD value)
{
    EmitVertexBytes(&value, sizeof value);
}

void rdEmitBytes(const void* source, std::uint32_t byteCount)
{
    EmitVertexBytes(source, byteCount);
}

void rdEmitIndices(const std::uint16_t* source, std::uint32_t count)
{
    rdEmitIndicesOffset(source, count, 0);
}

void rdEmitIndicesOffset(const std::uint16_t* source, std::uint32_t count, std::uint16_t offset)
{
    StreamState& s = g_renderDevice.stream;
    if (!Fits(s.indexWrite, s.indexEnd, std::size_t{2} * count))
        return;
    for (std::uint32_t i = 0; i < count; ++i)
        EmitIndex(static_cast<std::uint16_t>(source[i] + offset));
}

void rdEmitTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    const std::uint16_t indices[3] = {a, b, c};
    rdEmitIndices(indices, 3);
}

// Leftover vertices or indices make no primitive: 7 give 2 in a triangle list and 5 in a strip or
// fan.
int rdiPrimitiveCount(D3DPRIMITIVETYPE type, std::uint32_t count)
{
    const int n = static_cast<int>(count);
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n / 2;
    case D3DPT_LINESTRIP:
        return n > 1 ? n - 1 : 0;
    case D3DPT_TRIANGLELIST:
        return n / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n > 2 ? n - 2 : 0;
    }
    return -1;
}

void rdBeginBatch(D3DPRIMITIVETYPE type, std::uint32_t verticesPerBatch, std::uint32_t indicesPerBatch)
{
    StreamState& s = g_renderDevice.stream;
    s.autoType = type;
    s.autoVertices = verticesPerBatch;
    s.autoIndices = indicesPerBatch;
    rdBeginIndexedPrimitive(type, verticesPerBatch, indicesPerBatch);
    s.remainingVertices = verticesPerBatch;
    s.remainingIndices = indicesPerBatch;
}

// With 100 vertices per batch and enough indices, three requests of 40 return 0, then 40, then 0
// again after the first batch has been drawn and a new one opened. The result counts reserved
// vertices, not written ones, so the caller must emit exactly vertexCount of them and add the
// result to its indices, as rdEmitIndicesOffset does.
std::uint16_t rdReserveBatch(std::uint32_t vertexCount, std::uint32_t indexCount)
{
    StreamState& s = g_renderDevice.stream;
    if (vertexCount > s.autoVertices || indexCount > s.autoIndices)
        return 0;
    if (vertexCount <= s.remainingVertices && indexCount <= s.remainingIndices) {
        const std::uint32_t first = s.autoVertices - s.remainingVertices;
        s.remainingVertices -= vertexCount;
        s.remainingIndices -= indexCount;
        return static_cast<std::uint16_t>(first);
    }
    rdEndPrimitive(false);
    rdBeginIndexedPrimitive(s.autoType, s.autoVertices, s.autoIndices);
    s.remainingVertices = s.autoVertices - vertexCount;
    s.remainingIndices = s.autoIndices - indexCount;
    return 0;
}

void rdEndBatch()
{
    rdEndPrimitive(false);
}

void rdDiscardDynamicBuffers()
{
    // A full used mark makes the next batch fail the room test and restart; an indexed batch
    // restarts its index buffer along with it.
    for (auto& r : g_renderDevice.vertexBuffers)
        if (r && r->dynamic)
            r->used = r->capacity;
}
