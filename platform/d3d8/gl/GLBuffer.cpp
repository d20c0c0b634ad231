/*
 * Keeps a GL buffer in step with the bytes a Direct3D buffer holds in memory. Locks widen a dirty
 * range, and binding for a draw uploads the part of it that the draw reads. Flags gathered from
 * the locks decide whether the upload may skip waiting for earlier draws and whether the storage
 * is replaced first. Marking and destruction can make GL calls too, so they also need the context
 * to be current.
 */
#include "platform/d3d8/gl/GLBuffer.h"

#include <algorithm>
#include <cstring>

namespace {
GLBufferObject& ObjectOf(BufferResource& buffer)
{
    // Made on first use and owned by the buffer through `backend`; the GL name is deleted together
    // with the object.
    auto* object = static_cast<GLBufferObject*>(buffer.backend.get());
    if (!object) {
        auto made = std::make_unique<GLBufferObject>();
        glGenBuffers(1, &made->name);
        object = made.get();
        buffer.backend = std::move(made);
    }
    return *object;
}

GLenum Usage(const BufferResource& buffer)
{
    return (buffer.Desc().usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW;
}

void Upload(GLenum target, const GLBufferObject& object, const std::byte* bytes, UINT begin, UINT end)
{
    if (!object.unsynchronized) {
        glBufferSubData(target, begin, end - begin, bytes + begin);
        return;
    }
    void* mapped = glMapBufferRange(target, begin, end - begin,
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!mapped) {
        glBufferSubData(target, begin, end - begin, bytes + begin);
        return;
    }
    std::memcpy(mapped, bytes + begin, end - begin);
    glUnmapBuffer(target);
}
}

GLBufferObject::~GLBufferObject()
{
    glDeleteBuffers(1, &name);
}

void BindGLBuffer(BufferResource& buffer, GLenum target, UINT readBegin, UINT readEnd)
{
    GLBufferObject& object = ObjectOf(buffer);
    glBindBuffer(target, object.name);
    const auto& bytes = buffer.Store().Bytes();
    auto size = static_cast<UINT>(bytes.size());
    // The first bind sends the whole store, whatever range is read, so nothing is left dirty.
    if (!object.allocated) {
        glBufferData(target, size, bytes.data(), Usage(buffer));
        object.allocated = true;
        object.discarded = false;
        object.dirtyBegin = object.dirtyEnd = 0;
        return;
    }
    if (object.discarded) {
        // Fresh storage that no draw uses; everything in it is still to be written.
        glBufferData(target, size, nullptr, Usage(buffer));
        object.discarded = false;
        object.unsynchronized = true;
        // New storage has undefined contents, so every byte counts as unsent, not just those the
        // lock covered.
        object.dirtyBegin = 0;
        object.dirtyEnd = size;
    }
    // With [0, 1000) dirty, a draw reading [0, 300) sends those bytes and leaves [300, 1000); one
    // reading [200, 300) sends them but leaves the range as it was.
    UINT begin = std::max(object.dirtyBegin, readBegin), end = std::min({object.dirtyEnd, readEnd, size});
    if (begin >= end)
        return;
    Upload(target, object, bytes.data(), begin, end);
    // What is left to upload: one range, so an upload from the middle keeps it whole.
    if (begin <= object.dirtyBegin)
        object.dirtyBegin = end;
    else if (end >= object.dirtyEnd)
        object.dirtyEnd = begin;
    if (object.dirtyEnd <= object.dirtyBegin)
        object.dirtyBegin = object.dirtyEnd = 0;
}

void MarkBufferDirty(BufferResource& buffer, UINT begin, UINT end, DWORD lockFlags)
{
    GLBufferObject& object = ObjectOf(buffer);
    if (lockFlags & D3DLOCK_DISCARD)
        object.discarded = true;
    bool noOverwrite = (lockFlags & D3DLOCK_NOOVERWRITE) != 0;
    if (object.dirtyEnd <= object.dirtyBegin) {
        object.dirtyBegin = begin;
        object.dirtyEnd = end;
        object.unsynchronized = noOverwrite;
    } else {
        // One range covers both writes, gap included: [0, 100) and [400, 500) become [0, 500). A
        // single write without NOOVERWRITE makes the whole range wait.
        object.dirtyBegin = std::min(object.dirtyBegin, begin);
        object.dirtyEnd = std::max(object.dirtyEnd, end);
        object.unsynchronized = object.unsynchronized && noOverwrite;
    }
}
