#pragma once
#include "platform/d3d8/BufferResource.h"

#include <epoxy/gl.h>

// The GL buffer behind a vertex or index buffer. Unlocks mark bytes as
// written; a draw uploads only the written bytes it reads, so that a stream
// locked whole for every small batch costs the batch's bytes, not the buffer's.
// Bytes written under NOOVERWRITE are not in use by earlier draws and go up
// without waiting for them; a DISCARD gives the buffer fresh storage.
struct GLBufferObject : BackendObject {
    GLuint name = 0;
    bool allocated = false;
    bool discarded = false;
    bool unsynchronized = false;       // every write in the dirty range promised NOOVERWRITE
    UINT dirtyBegin = 0, dirtyEnd = 0; // bytes written and not yet uploaded
    ~GLBufferObject() override;
};

// Binds the buffer's GL object to `target`, first uploading what changed in
// bytes [readBegin, readEnd).
void BindGLBuffer(BufferResource& buffer, GLenum target, UINT readBegin, UINT readEnd);
// Notes bytes [begin, end) as written by a lock with these flags.
void MarkBufferDirty(BufferResource& buffer, UINT begin, UINT end, DWORD lockFlags);
