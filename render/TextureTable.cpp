/*
 * Implements the handle-based operations on loaded textures: lookup, binding, size queries,
 * release by tag and copying. They go through rdiTextureRecord, whose null result for a bad handle
 * becomes a neutral answer or an early return. Those that draw or copy also need a device.
 */
#include "render/TextureTable.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/VolumeTexture.h"
#include "render/RenderDeviceState.h"
#include "render/TextureSettings.h"
#include "render/TextureSlots.h"

std::uint32_t TextureNameHash(const char* name)
{
    std::uint32_t hash = 0;
    for (const char* c = name; *c; ++c)
        hash += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*c)));
    return hash;
}

TextureHandle rdFindTexture(const char* name)
{
    return name ? rdiFindNamedTexture(name, 0) : -1;
}

const char* rdGetTextureName(TextureHandle handle)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    // The record owns the string, so the pointer ends with the texture.
    return t ? t->name.get() : nullptr;
}

void rdSetTexture(TextureHandle handle, std::uint32_t stage)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    if (!t || stage >= kTextureStageCount || !g_renderDevice.device)
        return;
    // The record's set pointer selects the texture type; if all three are null, the stage is
    // unbound.
    IDirect3DBaseTexture8* bound = t->volumeTexture ? static_cast<IDirect3DBaseTexture8*>(t->volumeTexture)
                                   : t->cubeTexture ? static_cast<IDirect3DBaseTexture8*>(t->cubeTexture)
                                                    : t->texture;
    g_renderDevice.device->SetTexture(stage, bound);
}

std::uint32_t GetTextureWidth(TextureHandle handle)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    return t ? t->width : 0;
}

std::uint32_t GetTextureHeight(TextureHandle handle)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    return t ? t->height : 0;
}

std::uint32_t GetTextureKind(TextureHandle handle)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    // Drops the cube bit: 0x101 is reported as 1.
    return t ? t->kind & 0xFF : 0;
}

void SetTextureDetailShift(std::int32_t shift)
{
    // Affects later loads; textures already in the table keep their size.
    TextureDetailShift = shift;
}

void SetTextureBumpScale(float scale)
{
    TextureBumpScale = scale;
}

int rdReleaseTexturesByTag(std::uint32_t mask)
{
    int released = 0;
    for (TextureHandle handle = 0; handle < kMaxTextures; ++handle) {
        const TextureRecord* t = rdiTextureRecord(handle);
        // A texture with owner tag 0 matches no mask. Releasing empties only its own slot, so the
        // walk can go on.
        if (t && (t->ownerTag & mask) != 0 && rdReleaseTexture(handle) == 0)
            ++released;
    }
    return released;
}

void rdCopyTextureRect(TextureHandle source, TextureHandle target, int x, int y, int width, int height, int targetX,
                       int targetY)
{
    const TextureRecord* from = rdiTextureRecord(source);
    const TextureRecord* to = rdiTextureRecord(target);
    // Cube and volume textures have no 2D texture pointer and are refused.
    if (!from || !to || !from->texture || !to->texture || !g_renderDevice.device)
        return;
    IDirect3DSurface8* fromSurface = nullptr;
    IDirect3DSurface8* toSurface = nullptr;
    from->texture->GetSurfaceLevel(0, &fromSurface);
    to->texture->GetSurfaceLevel(0, &toSurface);
    // Right and bottom are exclusive: x 8 with width 16 gives right 24.
    const RECT rect{x, y, x + width, y + height};
    const POINT point{targetX, targetY};
    if (fromSurface && toSurface)
        g_renderDevice.device->CopyRects(fromSurface, &rect, 1, toSurface, &point);
    // GetSurfaceLevel adds a reference to each surface, which is given back even when the copy was
    // skipped.
    SafeRelease(fromSurface);
    SafeRelease(toSurface);
}
