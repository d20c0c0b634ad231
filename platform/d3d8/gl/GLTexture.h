#pragma once
#include "platform/d3d8/Resource.h"

#include <epoxy/gl.h>

class IDirect3DBaseTexture8;
class IDirect3DSurface8;

// The GL texture behind a Direct3D texture. Its levels are uploaded from the
// CPU copies when an unlock marked them dirty; render targets live on the GPU
// and are never overwritten from their CPU copies.
struct GLTextureObject : BackendObject {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    bool dirty = true;
    unsigned uploads = 0; // of the CPU copies so far
    ~GLTextureObject() override;
};

// The GL texture of `texture`, made and brought up to date with its CPU copy.
GLTextureObject& GLTextureOf(IDirect3DBaseTexture8& texture);
// Marks the texture that owns a level (or the texture itself) for upload.
void MarkTextureDirty(IDirect3DResource8& resource);

// The GL storage of a surface that is not a texture level: a colour texture
// for the back buffer, a renderbuffer for depth-stencil surfaces.
struct GLSurfaceObject : BackendObject {
    GLuint texture = 0;
    GLuint renderbuffer = 0;
    ~GLSurfaceObject() override;
};
GLSurfaceObject& GLSurfaceOf(IDirect3DSurface8& surface);

// Whether a surface's pixels live on the GPU (back buffer, render-target textures).
bool SurfaceOnGpu(const IDirect3DSurface8& surface);
// Attaches a colour or depth-stencil surface to the bound draw framebuffer (null detaches).
void AttachColour(IDirect3DSurface8* surface);
void AttachDepthStencil(IDirect3DSurface8* surface);
