/*
 * Creates, locks, fills and releases the vertex and index buffers that the device layer keeps in
 * fixed slot tables in g_renderDevice. A create call takes the lowest free slot and hands out its
 * number, which the other calls use to find the record. Locking makes a slot current in the shared
 * stream state, and unlocking takes no slot but works on the current one. A lock must therefore be
 * closed before another buffer of the same kind is locked. The records keep size, usage and
 * format, from which the buffers can be made again after a device reset.
 */
#include "render/RenderDeviceBuffers.h"

#include "platform/d3d8/Device.h"
#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/VertexBuffer.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceStreams.h"

#include <cstring>

namespace {
// The index is the position field shifted right by one: D3DFVF_XYZ (2) gives entry 1, three floats
// or 12 bytes, and D3DFVF_XYZRHW (4) gives entry 2, 16 bytes.
constexpr std::uint32_t kPositionSizes[8] = {0, 12, 16, 16, 20, 24, 28, 32}; // by FVF bits 1 to 3
// The two-bit code is not in order of size: code 0 means two floats, 1 three, 2 four and 3 a
// single float.
constexpr std::uint32_t kTexCoordSizes[4] = {8, 12, 16, 4};                  // by size code

template <class Record, std::size_t N>
int FreeSlot(const std::array<std::unique_ptr<Record>, N>& table)
{
    for (std::size_t slot = 0; slot < N; ++slot)
        if (!table[slot])
            return static_cast<int>(slot);
    return -1;
}

// A slot out of range and an empty slot both give null, so callers need only one test.
VertexBufferRecord* VertexRecord(int slot)
{
    return slot >= 0 && slot < kMaxVertexBuffers ? g_renderDevice.vertexBuffers[slot].get() : nullptr;
}

IndexBufferRecord* IndexRecord(int slot)
{
    return slot >= 0 && slot < kMaxIndexBuffers ? g_renderDevice.indexBuffers[slot].get() : nullptr;
}
}

// Creation and the restore after a reset both take the usage from here, so a remade buffer gets
// the same flags as long as vertexProcessing is unchanged.
DWORD rdiBufferUsage(bool dynamic)
{
    DWORD usage = dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY;
    if (g_renderDevice.vertexProcessing & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING))
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    return usage;
}

// Adds up the parts the format bits name. Position, normal, diffuse and one plain texture
// coordinate set make 12 + 12 + 4 + 8 = 36 bytes.
std::uint32_t rdiGetFvfSize(DWORD fvf)
{
    std::uint32_t size = kPositionSizes[(fvf & D3DFVF_POSITION_MASK) >> 1];
    if (fvf & D3DFVF_NORMAL)
        size += 12;
    for (DWORD bit : {D3DFVF_PSIZE, D3DFVF_DIFFUSE, D3DFVF_SPECULAR})
        if (fvf & bit)
            size += 4;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Each set has two bits from bit 16 up. When all of them are 0, each set has two floats, the
    // same 8 bytes the table gives for code 0.
    for (DWORD set = 0; set < sets; ++set)
        size += (fvf >> 16) == 0 ? 8 : kTexCoordSizes[(fvf >> (16 + 2 * set)) & 3];
    return size;
}

int rdCreateVertexBuffer(DWORD fvf, std::uint32_t vertexCount, bool dynamic, std::uint32_t stride)
{
    RenderDeviceState& rd = g_renderDevice;
    const int slot = FreeSlot(rd.vertexBuffers);
    if (slot < 0 || !rd.device)
        return -1;
    auto r = std::make_unique<VertexBufferRecord>();
    r->fvf = fvf;
    r->dynamic = dynamic ? 1 : 0;
    // Without an FVF the vertex size can't be derived, so the caller's stride is used and
    // vertexCount stays 0; rdGetCurrentVertexCount then reports 0 for such a buffer. With an FVF
    // the stride argument is ignored.
    if (fvf == 0) {
        r->stride = stride;
        r->capacity = vertexCount * stride;
    } else {
        r->stride = rdiGetFvfSize(fvf);
        r->vertexCount = vertexCount;
        r->capacity = vertexCount * r->stride;
    }
    if (FAILED(rd.device->CreateVertexBuffer(r->capacity, rdiBufferUsage(dynamic), fvf, D3DPOOL_DEFAULT, &r->buffer)))
        return -1;
    // The record enters the table only after the device has made the buffer, so a failure leaves
    // the slot free.
    rd.vertexBuffers[slot] = std::move(r);
    return slot;
}

int rdCreateIndexBuffer(std::uint32_t indexCount, bool dynamic)
{
    RenderDeviceState& rd = g_renderDevice;
    const int slot = FreeSlot(rd.indexBuffers);
    if (slot < 0 || !rd.device)
        return -1;
    auto r = std::make_unique<IndexBufferRecord>();
    r->capacity = indexCount;
    // Indices are 16 bits wide, so the size in bytes is twice the capacity.
    r->size = 2 * indexCount;
    r->dynamic = dynamic ? 1 : 0;
    if (FAILED(rd.device->CreateIndexBuffer(r->size, rdiBufferUsage(dynamic), D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                            &r->buffer)))
        return -1;
    rd.indexBuffers[slot] = std::move(r);
    return slot;
}

void rdReleaseVertexBuffer(int slot)
{
    if (!VertexRecord(slot))
        return;
    // The record holds a plain pointer, so the buffer has to be released before the record is
    // destroyed; emptying the table entry is what frees the slot.
    SafeRelease(g_renderDevice.vertexBuffers[slot]->buffer);
    g_renderDevice.vertexBuffers[slot].reset();
}

void rdReleaseIndexBuffer(int slot)
{
    if (!IndexRecord(slot))
        return;
    SafeRelease(g_renderDevice.indexBuffers[slot]->buffer);
    g_renderDevice.indexBuffers[slot].reset();
}

void rdReleaseAllVertexBuffers()
{
    for (int slot = 0; slot < kMaxVertexBuffers; ++slot)
        rdReleaseVertexBuffer(slot);
}

void rdReleaseAllIndexBuffers()
{
    for (int slot = 0; slot < kMaxIndexBuffers; ++slot)
        rdReleaseIndexBuffer(slot);
}

void rdLockVertexBuffer(int slot, std::uint32_t firstVertex, std::uint32_t vertexCount)
{
    VertexBufferRecord* r = VertexRecord(slot);
    if (!r || !r->buffer)
        return;
    StreamState& s = g_renderDevice.stream;
    BYTE* bytes = nullptr;
    // The device wants bytes: with a stride of 36, first vertex 10 and 4 vertices lock 144 bytes
    // from offset 360.
    const UINT size = r->stride * vertexCount;
    // A failed lock still makes the slot current, but with null pointers, so
    // rdWriteVertexBufferBytes drops its data.
    if (FAILED(r->buffer->Lock(r->stride * firstVertex, size, &bytes, D3DLOCK_NOSYSLOCK)))
        bytes = nullptr;
    rdVertexWritePointer = bytes;
    r->lockPointer = bytes;
    r->lockEnd = bytes ? bytes + size : nullptr;
    s.vertexEnd = r->lockEnd;
    s.vertexBuffer = slot;
}

// After the unlock nothing may write into the buffer's memory.
void rdUnlockVertexBuffer()
{
    // The slot stays current after the unlock, so rdGetCurrentVertexCount still answers for this
    // buffer.
    VertexBufferRecord* r = VertexRecord(g_renderDevice.stream.vertexBuffer);
    if (!r || !r->buffer)
        return;
    r->buffer->Unlock();
    r->lockPointer = nullptr;
    r->lockEnd = nullptr;
    rdVertexWritePointer = nullptr;
    g_renderDevice.stream.vertexEnd = nullptr;
}

void rdLockIndexBuffer(int slot, std::uint32_t firstIndex, std::uint32_t indexCount)
{
    IndexBufferRecord* r = IndexRecord(slot);
    if (!r || !r->buffer)
        return;
    StreamState& s = g_renderDevice.stream;
    BYTE* bytes = nullptr;
    if (FAILED(r->buffer->Lock(2 * firstIndex, 2 * indexCount, &bytes, D3DLOCK_NOSYSLOCK)))
        bytes = nullptr;
    s.indexWrite = bytes;
    r->lockPointer = bytes;
    r->lockEnd = bytes ? bytes + 2 * indexCount : nullptr;
    s.indexEnd = r->lockEnd;
    s.indexBuffer = slot;
}

void rdUnlockIndexBuffer()
{
    IndexBufferRecord* r = IndexRecord(g_renderDevice.stream.indexBuffer);
    if (!r || !r->buffer)
        return;
    r->buffer->Unlock();
    r->lockPointer = nullptr;
    r->lockEnd = nullptr;
    g_renderDevice.stream.indexWrite = nullptr;
    g_renderDevice.stream.indexEnd = nullptr;
}

void rdWriteVertexBufferBytes(const void* source, std::uint32_t byteCount, int slot)
{
    VertexBufferRecord* r = VertexRecord(slot);
    // The room left shrinks with each write: after 100 bytes into a 144-byte lock, 44 remain, and
    // a write of 50 is dropped whole, not cut short. Only the record's pointer moves on;
    // rdVertexWritePointer stays where the lock put it.
    if (!r || !r->lockPointer || byteCount > static_cast<std::size_t>(r->lockEnd - r->lockPointer))
        return;
    std::memcpy(r->lockPointer, source, byteCount / 2 * 2);
    r->lockPointer += byteCount;
}

std::uint32_t rdGetCurrentVertexCount()
{
    const VertexBufferRecord* r = VertexRecord(g_renderDevice.stream.vertexBuffer);
    return r ? r->vertexCount : 0;
}
