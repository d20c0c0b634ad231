#include "platform/d3d8/gl/GLBuffer.h"

#include <algorithm>

namespace {
GLBufferObject& ObjectOf(BufferResource& buffer)
{
    auto* object = static_cast<GLBufferObject*>(buffer.backend.get());
    if (!object) {
        auto made = std::make_unique<GLBufferObject>();
        glGenBuffers(1, &made->name);
        object = made.get();
        buffer.backend = std::move(made);
    }
    return *object;
}
}

GLBufferObject::~GLBufferObject()
{
    glDeleteBuffers(1, &name);
}

void BindGLBuffer(BufferResource& buffer, GLenum target)
{
    GLBufferObject& object = ObjectOf(buffer);
    glBindBuffer(target, object.name);
    const auto& bytes = buffer.Store().Bytes();
    bool dynamic = buffer.Desc().usage & D3DUSAGE_DYNAMIC;
    if (!object.allocated) {
        glBufferData(target, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                     dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        object.allocated = true;
    } else if (object.dirtyEnd > object.dirtyBegin) {
        if (object.dirtyBegin == 0 && object.dirtyEnd >= bytes.size())
            glBufferData(target, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                         dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW); // orphans the old storage
        else
            glBufferSubData(target, object.dirtyBegin, object.dirtyEnd - object.dirtyBegin,
                            bytes.data() + object.dirtyBegin);
    }
    object.dirtyBegin = object.dirtyEnd = 0;
}

void MarkBufferDirty(BufferResource& buffer, UINT begin, UINT end)
{
    GLBufferObject& object = ObjectOf(buffer);
    if (object.dirtyEnd <= object.dirtyBegin) {
        object.dirtyBegin = begin;
        object.dirtyEnd = end;
    } else {
        object.dirtyBegin = std::min(object.dirtyBegin, begin);
        object.dirtyEnd = std::max(object.dirtyEnd, end);
    }
}
