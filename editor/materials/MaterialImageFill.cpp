#include "editor/materials/MaterialImageFill.h"

#include "foundation/TgaImage.h"
#include "platform/mfc/DC.h"

#include <cstring>
#include <memory>

namespace {

std::uint32_t Opaque(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// Five bits to eight, the top bits repeated below.
std::uint32_t Expand5(std::uint32_t v) { return v << 3 | v >> 2; }

// A 16-bit pixel's top bit is its alpha only where the file gives alpha bits.
void FillRow(std::uint32_t* out, const std::uint8_t* in, int width, int depth, bool alphaBit)
{
    switch (depth) {
    case 32:
        std::memcpy(out, in, 4u * static_cast<std::size_t>(width)); // B, G, R, A is ARGB32 in memory
        break;
    case 24:
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = Opaque(in[2], in[1], in[0]);
        break;
    case 16:
        for (int x = 0; x < width; ++x, in += 2) {
            const std::uint32_t v = in[0] | in[1] << 8;
            const std::uint32_t colour = Opaque(Expand5(v >> 10 & 31), Expand5(v >> 5 & 31), Expand5(v & 31));
            out[x] = alphaBit && !(v & 0x8000) ? colour & 0x00FFFFFFu : colour;
        }
        break;
    default:
        for (int x = 0; x < width; ++x)
            out[x] = Opaque(in[x], in[x], in[x]);
        break;
    }
}

void DeleteTga(void* tga) { delete static_cast<TgaImage*>(tga); }

} // namespace

bool FillMaterialImage(CBitmap& bitmap, const char* tgaPath, std::uint32_t& bitsPerPixel, std::uint8_t& alphaBits)
{
    auto tga = std::make_unique<TgaImage>();
    TgaImageInfo info;
    if (tga->Load(tgaPath) != kTgaOk || tga->GetInfo(info) != kTgaOk || !info.pixels)
        return false;
    const int depth = info.pixelDepth;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    if (depth == 32 && info.width != 0 && info.height != 0) {
        // B, G, R, A rows from the top are ARGB32 as they stand: the picture
        // keeps the loaded block (a change to it copies it first)
        QImage picture(info.pixels, info.width, info.height, 4 * info.width, QImage::Format_ARGB32, DeleteTga,
                       tga.get());
        if (picture.isNull())
            return false;
        tga.release();
        bitmap.image = std::move(picture);
        bitsPerPixel = 32;
        alphaBits = info.alphaBits;
        return true;
    }
    QImage picture(info.width, info.height, QImage::Format_ARGB32);
    if (picture.isNull() && info.width != 0 && info.height != 0)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(info.width) * static_cast<std::size_t>(depth / 8);
    for (int y = 0; y < info.height; ++y)
        FillRow(reinterpret_cast<std::uint32_t*>(picture.scanLine(y)), info.pixels + rowBytes * y, info.width, depth,
                info.alphaBits != 0);
    bitmap.image = std::move(picture);
    bitsPerPixel = static_cast<std::uint32_t>(depth);
    alphaBits = info.alphaBits;
    return true;
}
