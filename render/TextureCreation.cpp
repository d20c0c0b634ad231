/*
 * Creates flat, cube and volume textures and hands a record of each to the texture table. A
 * request first needs a slot and a supported pixel format; then level count, usage and pool are
 * settled and the Direct3D texture is made. The record is stored last, so a failure before that
 * returns -1 and stores nothing. Render targets and dynamic textures go to the default pool with
 * their own usage flags, other textures to the managed pool.
 */
#include "render/TextureCreation.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/VolumeTexture.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceUtilities.h"
#include "render/TextureImages.h"
#include "render/TextureSettings.h"
#include "render/TextureSlots.h"
#include "render/TextureTable.h"

#include <algorithm>
#include <span>

namespace {

// The runs of the pixel-format table that each kind tries, and how many of
// their first entries a 16-bit request skips.
struct FormatRun {
    // In order of preference. Entries past `count` are only zero fill and must not be looked up.
    PixelFormatEntry entries[4];
    int count;
    int skippedBy16;
};

const FormatRun* RunForKind(std::uint32_t kind)
{
    // A 16-bit request starts at R5G6B5. Other depths start at R8G8B8 and may still end at a
    // 16-bit format when the device supports neither of the first two.
    static const FormatRun colour{
        {kPixelFormatR8G8B8, kPixelFormatX8R8G8B8, kPixelFormatR5G6B5, kPixelFormatX1R5G5B5}, 4, 2};
    static const FormatRun alpha{{kPixelFormatA8R8G8B8, kPixelFormatA4R4G4B4}, 2, 1};
    static const FormatRun duDv{{kPixelFormatV16U16, kPixelFormatV8U8}, 2, 1};
    static const FormatRun duDvLuminance{{kPixelFormatX8L8V8U8, kPixelFormatL6V5U5}, 2, 1};
    switch (kind) {
    case kTextureColor:
    case kTextureNormalMap: return &colour;
    case kTextureColorAlpha:
    case kTextureNormalMapAlpha:
    case kTextureRenderTarget: return &alpha;
    case kTextureBumpDuDv: return &duDv;
    case kTextureBumpDuDvLuminance: return &duDvLuminance;
    // The volume kinds also end here, which is why rdCreateVolumeTexture asks with a colour kind
    // instead.
    default: return nullptr;
    }
}

std::uint32_t Level(std::uint32_t size, std::uint32_t level)
{
    // A shift of 32 or more is undefined for a 32-bit value, hence the limit of 31. A side of 4
    // gives 4, 2, 1 and then stays at 1.
    return std::max(1u, size >> std::min(level, 31u));
}

std::uint32_t LevelsMade(IDirect3DBaseTexture8* texture)
{
    return texture ? texture->GetLevelCount() : 0;
}

} // namespace

DWORD rdiDefaultPoolUsage(bool renderTarget, bool dynamic)
{
    // A render target that is also dynamic gets RENDERTARGET alone.
    if (renderTarget)
        return D3DUSAGE_RENDERTARGET;
    return dynamic ? DWORD{D3DUSAGE_DYNAMIC} : 0;
}

const PixelFormat* rdiChooseTextureFormat(std::uint32_t kind, std::int32_t bitDepth)
{
    const FormatRun* run = RunForKind(kind);
    if (!run)
        return nullptr;
    std::span<const PixelFormatEntry> entries(run->entries, static_cast<std::size_t>(run->count));
    for (PixelFormatEntry entry : entries.subspan(bitDepth == 16 ? static_cast<std::size_t>(run->skippedBy16) : 0)) {
        // The result points into the device's format table, so the creators copy the entry into
        // their record.
        const PixelFormat& format = g_renderDevice.pixelFormats[static_cast<std::size_t>(entry)];
        if (format.supported)
            return &format;
    }
    return nullptr;
}

std::uint32_t rdiTextureLevelCount(std::uint32_t smallestSide)
{
    if (!TextureBuildMipmaps)
        return 1;
    // A smallest side of 256 gives 8 levels, from 256 down to 2; the level of side 1 is not asked
    // for.
    return smallestSide == 0 ? 0 : static_cast<std::uint32_t>(rdiLog2(smallestSide));
}

std::uint32_t rdiTextureByteSize(std::uint32_t bytesPerPixel, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t depth, std::uint32_t levels)
{
    // Summed in 64 bits and capped at the end, so that a huge texture reports the largest 32-bit
    // value and does not wrap round to a small one. At 4 bytes per pixel, 4 x 4 with 2 levels is
    // 64 + 16 = 80 bytes.
    std::uint64_t bytes = 0;
    for (std::uint32_t level = 0; level < levels; ++level)
        bytes += static_cast<std::uint64_t>(bytesPerPixel) * Level(width, level) * Level(height, level) *
                 Level(depth, level);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, UINT32_MAX));
}

TextureHandle rdCreateTexture(std::uint32_t width, std::uint32_t height, std::int32_t bitDepth, std::uint32_t ownerTag,
                              std::uint32_t kind, bool dynamic, std::int32_t wantedSlot)
{
    IDirect3DDevice8* device = g_renderDevice.device;
    const TextureHandle slot = rdiChooseTextureSlot(wantedSlot);
    const PixelFormat* format = rdiChooseTextureFormat(kind & 0xFF, bitDepth);
    if (!device || slot < 0 || !format)
        return -1;
    auto t = std::make_unique<TextureRecord>();
    // Has to be set before IsCube and IsRenderTarget are asked, as the record holds nothing else
    // yet to answer from.
    t->kind = kind;
    const bool cube = t->IsCube();
    // A cube's height covers six faces one below the other: a request of 64 x 384 makes faces with
    // an edge of 64.
    const std::uint32_t edge = cube ? height / kCubeFaces : height;
    const bool renderTarget = t->IsRenderTarget();
    // Render targets and dynamic textures get a single level even with mip maps on.
    const std::uint32_t levels = renderTarget || dynamic ? 1 : rdiTextureLevelCount(std::min(width, edge));
    const DWORD usage = rdiDefaultPoolUsage(renderTarget, dynamic);
    const D3DPOOL pool = renderTarget || dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    HRESULT result = cube ? device->CreateCubeTexture(edge, levels, usage, format->format, pool, &t->cubeTexture)
                          : device->CreateTexture(width, edge, levels, usage, format->format, pool, &t->texture);
    if (FAILED(result))
        return -1;
    t->pixelFormat = *format;
    t->width = width;
    t->height = edge;
    t->dynamic = dynamic;
    t->levelCount = levels;
    t->ownerTag = ownerTag;
    // Counted on the finished texture, because a request for 0 levels makes the full chain and 0
    // would give a size of 0 bytes.
    const std::uint32_t made = cube ? LevelsMade(t->cubeTexture) : LevelsMade(t->texture);
    t->byteSize = rdiTextureByteSize(format->bytesPerPixel, width, edge, 1, made) * (cube ? kCubeFaces : 1);
    return rdiStoreTexture(slot, std::move(t));
}

TextureHandle rdCreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                    std::int32_t bitDepth, std::uint32_t ownerTag, std::uint32_t kind, bool dynamic,
                                    std::int32_t wantedSlot)
{
    IDirect3DDevice8* device = g_renderDevice.device;
    // The whole kind is compared here, not just its low byte, so a volume kind with further bits
    // set is refused.
    if (!device || (kind != kTextureVolume && kind != kTextureVolumeAlpha) || bitDepth == 8)
        return -1;
    const TextureHandle slot = rdiChooseTextureSlot(wantedSlot);
    const PixelFormat* format =
        rdiChooseTextureFormat(kind == kTextureVolume ? kTextureColor : kTextureColorAlpha, bitDepth);
    if (slot < 0 || !format)
        return -1;
    auto t = std::make_unique<TextureRecord>();
    // The shortest of the three sides decides: 64 x 64 x 16 gets 4 levels.
    const std::uint32_t levels = rdiTextureLevelCount(rdiMin(width, rdiMin(height, depth)));
    if (FAILED(device->CreateVolumeTexture(width, height, depth, levels, rdiDefaultPoolUsage(false, dynamic),
                                           format->format, dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
                                           &t->volumeTexture)))
        return -1;
    t->pixelFormat = *format;
    t->width = width;
    t->height = height;
    t->depth = depth;
    t->dynamic = dynamic;
    t->volume = 1;
    t->levelCount = levels;
    t->kind = kind;
    t->ownerTag = ownerTag;
    // Depth is halved per level along with width and height.
    t->byteSize = rdiTextureByteSize(format->bytesPerPixel, width, height, depth, LevelsMade(t->volumeTexture));
    return rdiStoreTexture(slot, std::move(t));
}
