/*
 * Keeps GL objects behind Direct3D textures and surfaces, made on first use and stored in the
 * resource's backend. For a texture, MarkTextureDirty sets a flag and the next GLTextureOf uploads
 * all levels: Allocate walks them and Convert turns each CPU image into tightly packed GL data.
 * Render targets get storage without contents, since their pixels come from drawing. The attach
 * functions then connect either kind of object to the bound framebuffer. Uploads and new surfaces
 * bind textures directly, so a GLStateCache in use must be told to forget those bindings.
 */
#include "platform/d3d8/gl/GLTexture.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/DxtBlocks.h"
#include "platform/d3d8/Formats.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VolumeTexture.h"

#include <cstring>
#include <vector>

namespace {
// One image ready for glTexImage. The defaults fit 0xAARRGGBB words, which little-endian memory
// holds as B, G, R, A bytes; the two signed formats replace them.
struct Upload {
    GLint internal = GL_RGBA8;
    GLenum format = GL_BGRA;
    GLenum type = GL_UNSIGNED_BYTE;
    std::vector<std::byte> bytes; // tight rows
};

// Converts one image of a CPU copy into what GL takes.
Upload Convert(const PixelStore& p, UINT slice)
{
    Upload u;
    D3DFORMAT format = p.Format();
    UINT rowBytes = FormatRowBytes(format, p.Width());
    UINT rows = FormatRows(format, p.Height());
    const std::byte* image = p.Bytes().data() + static_cast<size_t>(slice) * p.SlicePitch();
    // Copies row by row because RowPitch may exceed the bytes a row really uses, and GL is told to
    // expect no padding.
    auto tight = [&] {
        u.bytes.resize(static_cast<size_t>(rowBytes) * rows);
        for (UINT y = 0; y < rows; ++y)
            std::memcpy(u.bytes.data() + static_cast<size_t>(y) * rowBytes, image + static_cast<size_t>(y) * p.RowPitch(),
                        rowBytes);
    };
    if (IsDxtFormat(format)) {
        // Decoded here rather than by the driver: the same texels everywhere.
        std::vector<std::uint32_t> argb(static_cast<size_t>(p.Width()) * p.Height());
        DecodeDxt(format, image, static_cast<size_t>(p.RowPitch()), p.Width(), p.Height(), argb.data());
        u.bytes.resize(argb.size() * 4);
        std::memcpy(u.bytes.data(), argb.data(), u.bytes.size());
        return u;
    }
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: tight(); return u;
    case D3DFMT_V8U8:
        // Signed normalized storage keeps negative components, which an unsigned format would
        // lose.
        u.internal = GL_RG8_SNORM, u.format = GL_RG, u.type = GL_BYTE;
        tight();
        return u;
    case D3DFMT_V16U16:
        u.internal = GL_RG16_SNORM, u.format = GL_RG, u.type = GL_SHORT;
        tight();
        return u;
    default: break;
    }
    // Everything else through 0xAARRGGBB.
    u.bytes.assign(static_cast<size_t>(p.Width()) * p.Height() * 4, std::byte{0});
    UINT bpp = DescribeFormat(format).bytesPerPixel;
    for (UINT y = 0; y < p.Height(); ++y)
        for (UINT x = 0; x < p.Width(); ++x) {
            const std::byte* px = image + static_cast<size_t>(y) * p.RowPitch() + static_cast<size_t>(x) * bpp;
            D3DCOLOR argb = 0;
            // Formats UnpackColour does not handle are expanded here: an L8 byte of 0x80 becomes
            // 0xFF808080, and A8L8 bytes 0x40, 0x80 become 0x80404040. Anything else stays 0,
            // transparent black.
            if (!UnpackColour(format, px, argb)) {
                BYTE v = static_cast<BYTE>(px[0]);
                if (format == D3DFMT_A8)
                    argb = static_cast<D3DCOLOR>(v) << 24;
                else if (format == D3DFMT_L8)
                    argb = 0xFF000000u | v * 0x010101u;
                else if (format == D3DFMT_A8L8)
                    argb = static_cast<D3DCOLOR>(px[1]) << 24 | v * 0x010101u;
            }
            std::memcpy(u.bytes.data() + (static_cast<size_t>(y) * p.Width() + x) * 4, &argb, 4);
        }
    return u;
}

void Image2D(GLenum target, GLint level, const PixelStore& p)
{
    Upload u = Convert(p, 0);
    auto w = static_cast<GLsizei>(p.Width()), h = static_cast<GLsizei>(p.Height());
    glTexImage2D(target, level, u.internal, w, h, 0, u.format, u.type, u.bytes.data());
}

void Image3D(GLint level, const PixelStore& p)
{
    std::vector<std::byte> all;
    Upload u;
    for (UINT z = 0; z < p.Depth(); ++z) {
        // The format fields of the last slice serve the whole volume, as they depend on the pixel
        // format alone.
        u = Convert(p, z);
        all.insert(all.end(), u.bytes.begin(), u.bytes.end());
    }
    auto w = static_cast<GLsizei>(p.Width()), h = static_cast<GLsizei>(p.Height()),
         d = static_cast<GLsizei>(p.Depth());
    glTexImage3D(GL_TEXTURE_3D, level, u.internal, w, h, d, 0, u.format, u.type, all.data());
}

// Formats whose alpha must read as one. X8R8G8B8 needs this most, as its unused byte is uploaded
// unchanged and would otherwise be sampled as alpha.
bool Opaque(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R8G8B8 || format == D3DFMT_R5G6B5 ||
        format == D3DFMT_X1R5G5B5 || format == D3DFMT_X4R4G4B4 || format == D3DFMT_L8;
}

// Defines every level again on each call, so one changed level costs an upload of the whole
// texture. It leaves the texture bound on whichever unit is active.
void Allocate(IDirect3DBaseTexture8& texture, GLTextureObject& object)
{
    glBindTexture(object.target, object.name);
    // GL expects a chain down to 1x1 unless told otherwise, and a shorter one would be incomplete.
    // Three levels give a maximum of 2.
    glTexParameteri(object.target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.GetLevelCount()) - 1);
    if (Opaque(texture.Desc().format))
        glTexParameteri(object.target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    // GL assumes rows padded to 4 bytes by default. A V8U8 row 3 texels wide takes 6 bytes, and GL
    // would step 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool renderTarget = texture.Desc().usage & D3DUSAGE_RENDERTARGET;
    if (auto* t = dynamic_cast<IDirect3DTexture8*>(&texture)) {
        for (UINT l = 0; l < t->GetLevelCount(); ++l) {
            const PixelStore& p = t->Level(l)->Pixels();
            if (renderTarget)
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_RGBA8, static_cast<GLsizei>(p.Width()),
                             static_cast<GLsizei>(p.Height()), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            else
                Image2D(GL_TEXTURE_2D, static_cast<GLint>(l), p);
        }
    } else if (auto* c = dynamic_cast<IDirect3DCubeTexture8*>(&texture)) {
        for (UINT f = 0; f < 6; ++f)
            for (UINT l = 0; l < c->GetLevelCount(); ++l) {
                const PixelStore& p = c->Face(static_cast<D3DCUBEMAP_FACES>(f), l)->Pixels();
                // Direct3D and GL number the faces alike (+X, -X, +Y, -Y, +Z, -Z), so the index is
                // a plain offset.
                GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X + f;
                if (renderTarget)
                    glTexImage2D(face, static_cast<GLint>(l), GL_RGBA8, static_cast<GLsizei>(p.Width()),
                                 static_cast<GLsizei>(p.Height()), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
                else
                    Image2D(face, static_cast<GLint>(l), p);
            }
    } else if (auto* v = dynamic_cast<IDirect3DVolumeTexture8*>(&texture)) {
        for (UINT l = 0; l < v->GetLevelCount(); ++l)
            Image3D(static_cast<GLint>(l), v->Level(l)->Pixels());
    }
}
}

GLTextureObject::~GLTextureObject()
{
    glDeleteTextures(1, &name);
}

// GLSurfaceOf fills just one of the two names; GL ignores deletion of name 0.
GLSurfaceObject::~GLSurfaceObject()
{
    glDeleteTextures(1, &texture);
    glDeleteRenderbuffers(1, &renderbuffer);
}

GLTextureObject& GLTextureOf(IDirect3DBaseTexture8& texture)
{
    // The cast is unchecked, so a texture's backend must hold a GLTextureObject and nothing else.
    auto* object = static_cast<GLTextureObject*>(texture.backend.get());
    if (!object) {
        auto made = std::make_unique<GLTextureObject>();
        glGenTextures(1, &made->name);
        made->target = dynamic_cast<IDirect3DCubeTexture8*>(&texture)     ? GL_TEXTURE_CUBE_MAP
            : dynamic_cast<IDirect3DVolumeTexture8*>(&texture) ? GL_TEXTURE_3D
                                                               : GL_TEXTURE_2D;
        object = made.get();
        texture.backend = std::move(made);
    }
    // A new object starts dirty, so this also gives a render target its storage the first time.
    // The upload count goes into the inputs of GLDevice's whole-target draws, where a new upload
    // makes a kept image stop matching.
    if (object->dirty) {
        Allocate(texture, *object);
        object->dirty = false;
        ++object->uploads;
    }
    return *object;
}

void MarkTextureDirty(IDirect3DResource8& resource)
{
    IDirect3DResource8& texture = resource.Container() ? *resource.Container() : resource;
    // A texture without a GL object needs no mark, as its object will start dirty. A render target
    // is never marked, because redefining its levels would discard what was drawn.
    if (auto* object = static_cast<GLTextureObject*>(texture.backend.get()))
        object->dirty = !(texture.Desc().usage & D3DUSAGE_RENDERTARGET);
}

// Storage is made once, at the size of the surface's CPU copy, and its contents are undefined
// until something is drawn or cleared.
GLSurfaceObject& GLSurfaceOf(IDirect3DSurface8& surface)
{
    auto* object = static_cast<GLSurfaceObject*>(surface.backend.get());
    if (object)
        return *object;
    auto made = std::make_unique<GLSurfaceObject>();
    auto w = static_cast<GLsizei>(surface.Pixels().Width()), h = static_cast<GLsizei>(surface.Pixels().Height());
    if (surface.Desc().usage & D3DUSAGE_DEPTHSTENCIL) {
        glGenRenderbuffers(1, &made->renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, made->renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    } else {
        glGenTextures(1, &made->texture);
        glBindTexture(GL_TEXTURE_2D, made->texture);
        // Only level 0 exists, so the texture is incomplete for sampling with mipmaps unless the
        // chain ends there.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    object = made.get();
    surface.backend = std::move(made);
    return *object;
}

bool SurfaceOnGpu(const IDirect3DSurface8& surface)
{
    return surface.Desc().usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
}

void AttachColour(IDirect3DSurface8* surface)
{
    if (!surface) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        return;
    }
    IDirect3DResource8* container = surface->Container();
    // A surface without a container fails both casts and falls through to its own GL storage.
    if (auto* cube = dynamic_cast<IDirect3DCubeTexture8*>(container)) {
        UINT levels = cube->GetLevelCount();
        // Sub counts through all levels of a face before the next face: with 4 levels, Sub 9 is
        // face 9 / 4 = 2 (+Y), level 9 % 4 = 1.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface->Sub() / levels,
                               GLTextureOf(*cube).name, static_cast<GLint>(surface->Sub() % levels));
    } else if (auto* texture = dynamic_cast<IDirect3DTexture8*>(container)) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLTextureOf(*texture).name,
                               static_cast<GLint>(surface->Sub()));
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLSurfaceOf(*surface).texture, 0);
    }
}

void AttachDepthStencil(IDirect3DSurface8* surface)
{
    // One packed renderbuffer serves both depth and stencil, so attaching it replaces both, and
    // name 0 detaches both.
    GLuint rb = surface ? GLSurfaceOf(*surface).renderbuffer : 0;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
}
