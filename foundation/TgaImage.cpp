/*
 * Holds one TGA image as a header and an optional pixel block, and moves it between memory and
 * file. Load and Create set loaded_, but the block can still be absent after a refused type or
 * FreePixels; GetInfo reports that state with a null pointer, while Save requires both. The
 * pointer from GetInfo refers to the block held here, so it must not be used after the block is
 * replaced or freed.
 */
#include "foundation/TgaImage.h"

#include "foundation/FileStream.h"

#include <algorithm>
#include <cstdint>

namespace {

// Row i trades places with row height - 1 - i.
void TurnRows(std::vector<std::uint8_t>& pixels, std::size_t rowBytes, std::size_t height)
{
    // Half the height is enough, as each swap settles two rows: of 5 rows, 0 and 4 then 1 and 3
    // trade places, and the middle one stays.
    for (std::size_t i = 0; i < height / 2; ++i) {
        auto top = pixels.begin() + static_cast<std::ptrdiff_t>(i * rowBytes);
        auto bottom = pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - i) * rowBytes);
        std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(rowBytes), bottom);
    }
}

bool ReadHeader(FileStream& file, TgaHeader& header)
{
    std::array<std::uint8_t, kTgaHeaderSize> bytes;
    if (file.Read(bytes.data(), kTgaHeaderSize) != kTgaHeaderSize)
        return false;
    header = DecodeTgaHeader(bytes);
    return true;
}

} // namespace

int TgaImage::Load(const char* fileName)
{
    FileStream file(fileName, kFileRead);
    if (!file.IsOpen())
        return kTgaCannotOpen;
    // Dropped only after the file has opened, so a file that cannot be opened leaves the previous
    // image intact.
    pixels_.reset();
    if (!ReadHeader(file, header_))
        return Unload(kTgaNoImage);
    // Set before the type check so that GetInfo can still describe a refused image.
    loaded_ = true;
    if (!IsSupportedTga(header_))
        return kTgaUnsupported;
    std::uint64_t offset = kTgaHeaderSize + header_.idLength;
    std::uint64_t size = TgaPixelBytes(header_);
    // Checked before allocating, so a header claiming more pixels than the file holds does not
    // cause a large allocation.
    if (file.GetSize() < offset + size)
        return Unload(kTgaNoImage);
    std::vector<std::uint8_t> pixels(size);
    auto n = static_cast<std::uint32_t>(size);
    // The offset is at most 18 + 255 = 273, so the signed casts lose nothing.
    if (file.Seek(static_cast<std::int32_t>(offset), 0) != static_cast<std::int32_t>(offset) ||
        file.Read(pixels.data(), n) != n)
        return Unload(kTgaNoImage);
    if (!(header_.descriptor & kTgaTopToBottom)) {
        // The flag must change together with the rows, or a later Save would write a header that
        // contradicts them.
        header_.descriptor |= kTgaTopToBottom;
        TurnRows(pixels, TgaRowBytes(header_), header_.height);
    }
    pixels_ = std::move(pixels);
    return kTgaOk;
}

int TgaImage::ReadInfo(const char* fileName, TgaImageInfo& info)
{
    FileStream file(fileName, kFileRead);
    if (!file.IsOpen())
        return kTgaCannotOpen;
    TgaHeader header;
    // No type check follows, so the fields of unsupported images are reported as well; info is
    // untouched on failure.
    if (!ReadHeader(file, header))
        return kTgaNoImage;
    info = {header.imageType, static_cast<std::uint8_t>(header.descriptor & kTgaAlphaBitsMask), nullptr,
            header.pixelDepth, header.width, header.height};
    return kTgaOk;
}

int TgaImage::GetInfo(TgaImageInfo& info)
{
    if (!loaded_)
        return kTgaNoImage;
    info = {header_.imageType, static_cast<std::uint8_t>(header_.descriptor & kTgaAlphaBitsMask),
            pixels_ ? pixels_->data() : nullptr, header_.pixelDepth, header_.width, header_.height};
    return kTgaOk;
}

void TgaImage::Create(const TgaHeader& header)
{
    header_ = header;
    loaded_ = true;
    pixels_.emplace(TgaPixelBytes(header_), std::uint8_t{0});
}

int TgaImage::Save(const char* fileName)
{
    std::uint64_t size = TgaPixelBytes(header_);
    // A block larger than the header's size is accepted, and only the first size bytes are
    // written.
    if (!loaded_ || !pixels_ || pixels_->size() < size)
        return kTgaNoImage;
    // The image id is not kept in memory, so the pixels must directly follow the header.
    header_.idLength = 0;
    FileStream file(fileName, kFileWrite);
    if (!file.IsOpen())
        return kTgaCannotCreate;
    std::array<std::uint8_t, kTgaHeaderSize> header = EncodeTgaHeader(header_);
    auto n = static_cast<std::uint32_t>(size);
    // The size test comes first, so a truncated n is never used for writing; Commit runs only
    // after both writes succeed.
    if (size > UINT32_MAX || file.Write(header.data(), kTgaHeaderSize) != kTgaHeaderSize ||
        file.Write(pixels_->data(), n) != n || !file.Commit())
        return kTgaCannotCreate;
    return kTgaOk;
}

void TgaImage::SetPixels(std::vector<std::uint8_t> block)
{
    // loaded_ is unchanged, so the block can be saved only with a header from Load or Create.
    pixels_ = std::move(block);
}

void TgaImage::FreePixels()
{
    pixels_.reset();
}

int TgaImage::Unload(int result)
{
    pixels_.reset();
    loaded_ = false;
    header_ = {};
    return result;
}
