/*
 * Turns a texture name and kind into a filled texture in the table. rdLoadTexture first looks for
 * a loaded texture it can share, then picks a loader by kind and names the new record. A loader
 * reads the image, fits it to the device's maximum size, creates the texture, and only then
 * converts, crops and hands over the pixels. The global TextureDetailShift links these steps:
 * FittedLoad may raise it for one load, so it has to stay alive until the pixels are set.
 */
#include "render/TextureLoading.h"

#include "foundation/FileStream.h"
#include "render/HeightMaps.h"
#include "render/RenderDeviceQueries.h"
#include "render/RenderDeviceUtilities.h"
#include "render/TextureConversion.h"
#include "render/TextureCreation.h"
#include "render/TextureDdsLoading.h"
#include "render/TextureImages.h"
#include "render/TextureRecord.h"
#include "render/TextureSettings.h"
#include "render/TextureRelease.h"
#include "render/TextureSlots.h"
#include "render/TextureTgaLevels.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxTextureName = 255; // with ".tga", the 260-character path limit

// Holds the detail shift that fitting an image needs for one load and puts
// the previous value back when the load ends.
class FittedLoad {
public:
    // A 2048 x 1024 image on a device limited to 1024 x 1024 needs shift 1: a setting of -1 or 0
    // becomes 1 and the fitted size is 1024 x 512. A setting of 2 is kept and gives 512 x 256.
    explicit FittedLoad(std::uint32_t width, std::uint32_t height) : saved_(TextureDetailShift)
    {
        std::uint32_t maxWidth = 0, maxHeight = 0;
        rdGetMaxTextureSize(&maxWidth, &maxHeight);
        const std::int32_t needed = rdiFitShift(width, height, maxWidth, maxHeight);
        // The setting is only ever raised here, and -1 stays -1 when the image already fits.
        if (needed > 0 && (TextureDetailShift == -1 || TextureDetailShift < needed))
            TextureDetailShift = needed;
        shift_ = TextureDetailShift == -1 ? 0 : TextureDetailShift;
        width_ = width >> shift_;
        height_ = height >> shift_;
    }
    // Restoring in the destructor covers the early returns too, so one large image does not shrink
    // the loads after it.
    ~FittedLoad() { TextureDetailShift = saved_; }
    // A copy would write its saved value back a second time, at the end of its own life.
    FittedLoad(const FittedLoad&) = delete;
    FittedLoad& operator=(const FittedLoad&) = delete;

    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    // The part of the image that rdSetTexturePixels shrinks to the fitted size.
    std::vector<std::uint32_t> Crop(std::vector<std::uint32_t> image, std::uint32_t width, std::uint32_t height,
                                    std::uint32_t faces) const
    {
        // Shifting down and up again shows whether the size divides evenly. Width 5 with shift 1
        // gives 2, then 4, so the last column is cut; width 4 comes back as 4 and the image is
        // returned as it is.
        if ((width_ << shift_) == width && (height_ << shift_) == height)
            return image;
        return rdiCropFaces(image, width, height, width_ << shift_, height_ << shift_, faces);
    }

private:
    // Initialised before the constructor body runs, so it holds the setting from before any raise.
    std::int32_t saved_;
    std::int32_t shift_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

bool LoadImage(const char* fileName, TgaImage& image, TgaImageInfo& info)
{
    return image.Load(fileName) == kTgaOk && image.GetInfo(info) == kTgaOk && info.pixels;
}

// Colour images: 8 bits are refused; alpha bits decide kind 1.
bool ColourKind(const TgaImageInfo& info, std::uint32_t& kind)
{
    switch (info.pixelDepth) {
    case 16: kind = info.alphaBits ? kTextureColorAlpha : kTextureColor; return true;
    case 24: kind = kTextureColor; return true;
    case 32: kind = kTextureColorAlpha; return true;
    default: return false;
    }
}

// An image whose pixel bytes are already the texels of its texture, at full
// size, goes from the file straight into the levels. None when the image is
// not such a one (or cannot be read at all): the general path decides then.
// A file that ends early leaves nothing loaded.
std::optional<TextureHandle> LoadTexelImage(const char* fileName, std::uint32_t ownerTag, std::int32_t wantedSlot)
{
    // The checks come before a texture is created, so a file that does not qualify costs only its
    // header and leaves the table unchanged. The size check includes the image id between header
    // and pixels.
    FileStream file(fileName, kFileRead);
    std::array<std::uint8_t, kTgaHeaderSize> bytes;
    if (!file.IsOpen() || file.Read(bytes.data(), kTgaHeaderSize) != kTgaHeaderSize)
        return std::nullopt;
    const TgaHeader header = DecodeTgaHeader(bytes);
    const std::uint32_t offset = kTgaHeaderSize + header.idLength;
    const PixelFormat* format = rdiChooseTextureFormat(kTextureColorAlpha, TextureBitDepth);
    if (!IsSupportedTga(header) || header.width == 0 || header.height == 0 || !format ||
        !rdiTgaPixelsAreTexels(header, *format) || file.GetSize() < offset + TgaPixelBytes(header) ||
        file.Seek(static_cast<std::int32_t>(offset), 0) != static_cast<std::int32_t>(offset))
        return std::nullopt;
    FittedLoad fit(header.width, header.height);
    // With sides above 0, the fitted size equals the full size only for shift 0. Any shrinking
    // needs the general path, because the file bytes go into level 0 unchanged.
    if (fit.Width() != header.width || fit.Height() != header.height)
        return std::nullopt;
    TextureHandle handle =
        rdCreateTexture(header.width, header.height, TextureBitDepth, ownerTag, kTextureColorAlpha, false, wantedSlot);
    // A failed read gives the slot back. The -1 is returned as a value, unlike nullopt, so the
    // caller ends the load instead of trying the general path.
    if (handle >= 0 && !rdiReadTgaIntoLevels(handle, file)) {
        rdReleaseTexture(handle);
        return -1;
    }
    return handle;
}

// Passes the handle through, so a loader can end with this call; a negative handle skips the
// upload.
TextureHandle Fill(TextureHandle handle, std::vector<std::uint32_t> pixels, bool vectorFilter)
{
    if (handle >= 0)
        rdSetTexturePixels(handle, pixels.data(), vectorFilter);
    return handle;
}

// Which loaded textures a request may share: the loaders turn kinds 0 and 1
// into each other, and a normal-map request into kind 4 or 5.
int KindFamily(std::uint32_t kind)
{
    // Tested before the low byte, so cube maps share only with cube maps, whatever their colour
    // kind.
    if (kind & kTextureCubeBit)
        return 0x100;
    switch (kind) {
    case kTextureColor:
    case kTextureColorAlpha: return kTextureColor;
    case kTextureNormalMap:
    case kTextureNormalMapAlpha: return kTextureNormalMap;
    case kTextureBumpDuDv:
    case kTextureBumpDuDvLuminance: return static_cast<int>(kind);
    default: return -1;
    }
}

TextureHandle FindLoaded(const char* name, std::uint32_t kind)
{
    // One name can be loaded in several families, for instance as a colour image and as a normal
    // map, so the search goes on past a record whose family differs.
    for (TextureHandle handle = rdiFindNamedTexture(name, 0); handle >= 0;
         handle = rdiFindNamedTexture(name, handle + 1))
        if (KindFamily(rdiTextureRecord(handle)->kind) == KindFamily(kind))
            return handle;
    return -1;
}

} // namespace

// Tries the sources from the most direct to the most general: the DDS file if preferred, TGA bytes
// copied straight into the levels, then decoding and converting. The kind parameter is unnamed
// because the pixel depth and alpha bits of the image decide it.
TextureHandle rdiLoadTexture2D(const char* fileName, std::uint32_t, std::uint32_t ownerTag, std::int32_t wantedSlot)
{
    if (TexturePreferDds)
        if (TextureHandle handle = rdiLoadDdsTexture(fileName, ownerTag); handle >= 0)
            return handle;
    // Tests whether there is a value, not whether the handle is good: a contained -1 ends the load
    // here.
    if (std::optional<TextureHandle> handle = LoadTexelImage(fileName, ownerTag, wantedSlot))
        return *handle;
    TgaImage image;
    TgaImageInfo info;
    std::uint32_t kind = 0;
    if (!LoadImage(fileName, image, info) || !ColourKind(info, kind))
        return -1;
    FittedLoad fit(info.width, info.height);
    // A long thin image can lose a side: 4096 x 1 with a maximum of 2048 needs shift 1, which
    // leaves height 0.
    if (fit.Empty())
        return -1;
    TextureHandle handle =
        rdCreateTexture(fit.Width(), fit.Height(), TextureBitDepth, ownerTag, kind, false, wantedSlot);
    if (handle < 0)
        return -1;
    return Fill(handle, fit.Crop(rdiTgaToArgb(info), info.width, info.height, 1), false);
}

TextureHandle rdiLoadCubeTexture(const char* fileName, std::uint32_t ownerTag, std::int32_t wantedSlot)
{
    if (TexturePreferDds)
        if (TextureHandle handle = rdiLoadDdsCubeTexture(fileName, ownerTag); handle >= 0)
            return handle;
    TgaImage image;
    TgaImageInfo info;
    std::uint32_t kind = 0;
    if (!LoadImage(fileName, image, info) || !ColourKind(info, kind))
        return -1;
    std::vector<std::uint32_t> pixels = rdiTgaToArgb(info);
    std::uint32_t edge = info.width;
    // A 384 x 64 strip has edge 64 and is restacked; a 64 x 384 image is already a column and
    // keeps its width as edge. An image of 0 x 0 passes both tests and is turned away by the Empty
    // check below.
    if (info.height != 0 && info.width == kCubeFaces * info.height) {
        edge = info.height;
        pixels = rdiStripToColumn(pixels, edge);
    } else if (info.height != kCubeFaces * info.width) {
        return -1;
    }
    // Fits a single face, not the column, since the height of six faces would otherwise count
    // against the limit.
    FittedLoad fit(edge, edge);
    if (fit.Empty())
        return -1;
    TextureHandle handle = rdCreateTexture(fit.Width(), kCubeFaces * fit.Width(), TextureBitDepth, ownerTag,
                                           kind | kTextureCubeBit, false, wantedSlot);
    if (handle < 0)
        return -1;
    return Fill(handle, fit.Crop(std::move(pixels), edge, edge, kCubeFaces), false);
}

TextureHandle rdiLoadBumpTexture(const char* fileName, std::uint32_t ownerTag, std::uint32_t kind,
                                 std::int32_t wantedSlot)
{
    TgaImage image;
    TgaImageInfo info;
    if (!LoadImage(fileName, image, info))
        return -1;
    const bool normalMap = kind == kTextureNormalMap;
    // Normal maps are built from 8 or 24 bits, du/dv maps from 24 bits only.
    if (normalMap ? info.pixelDepth != 8 && info.pixelDepth != 24 : info.pixelDepth != 24)
        return -1;
    FittedLoad fit(info.width, info.height);
    if (fit.Empty())
        return -1;
    if (normalMap) {
        // A request for kind 4 can therefore yield kind 5, which is why KindFamily treats the two
        // as one.
        const std::uint32_t made = info.pixelDepth == 8 ? kTextureNormalMap : kTextureNormalMapAlpha;
        TextureHandle handle = rdCreateTexture(fit.Width(), fit.Height(), 32, ownerTag, made, false, wantedSlot);
        // The map is built only once the texture exists. The last argument asks for the vector
        // filter, since averaging channels separately would shorten the normals in smaller levels.
        return handle < 0 ? -1
                          : Fill(handle, fit.Crop(rdiBuildNormalMap(info, TextureBumpScale), info.width, info.height, 1),
                                 true);
    }
    TextureHandle handle = rdCreateTexture(fit.Width(), fit.Height(), TextureBitDepth, ownerTag, kind, false, wantedSlot);
    return handle < 0 ? -1
                      : Fill(handle, fit.Crop(rdiBuildDuDvMap(info, TextureBumpScale), info.width, info.height, 1),
                             false);
}

TextureHandle rdLoadTexture(const char* name, std::uint32_t ownerTag, std::uint32_t kind, std::int32_t wantedSlot)
{
    if (!name || std::strlen(name) > kMaxTextureName)
        return -1;
    // A shared texture keeps the slot and owner tag of its first load; the ones passed here are
    // not applied.
    if (TextureHandle loaded = FindLoaded(name, kind); loaded >= 0)
        return loaded;
    const std::string fileName = std::string(name) + ".tga";
    TextureHandle handle = -1;
    // The cube bit goes first because the kind comparisons below test the whole word. A kind that
    // matches no branch leaves the handle at -1.
    if (kind & kTextureCubeBit)
        handle = rdiLoadCubeTexture(fileName.c_str(), ownerTag, wantedSlot);
    else if (kind == kTextureColor || kind == kTextureColorAlpha)
        handle = rdiLoadTexture2D(fileName.c_str(), kind, ownerTag, wantedSlot);
    else if (kind == kTextureBumpDuDv || kind == kTextureBumpDuDvLuminance || kind == kTextureNormalMap)
        handle = rdiLoadBumpTexture(fileName.c_str(), ownerTag, kind, wantedSlot);
    // A failed load has no record, so nothing is named. The name is stored without the extension,
    // the form in which FindLoaded compares it.
    if (TextureRecord* t = rdiTextureRecord(handle)) {
        t->name = rdiStrDup(name);
        t->nameHash = TextureNameHash(name);
    }
    return handle;
}
