#pragma once
#include "platform/d3d8/BufferResource.h"

#include <epoxy/gl.h>

// The GL buffer behind a vertex or index buffer: the bytes an unlock wrote
// are uploaded before the next draw that reads the buffer.
struct GLBufferObject : BackendObject {
    GLuint name = 0;
    bool allocated = false;
    UINT dirtyBegin = 0, dirtyEnd = 0; // byte range written since the last upload
    ~GLBufferObject() override;
};

// Binds the buffer's GL object to `target` after uploading what changed.
void BindGLBuffer(BufferResource& buffer, GLenum target);
// Notes bytes [begin, end) as written.
void MarkBufferDirty(BufferResource& buffer, UINT begin, UINT end);
