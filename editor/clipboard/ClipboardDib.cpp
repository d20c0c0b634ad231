/*
 * Turns a packed bitmap block into top-down 0x00RRGGBB pixels. ReadClipboardDib first has
 * ReadLayout reduce either header form to one DibLayout, then checks that the colour table and the
 * rows fit in the block before it allocates or reads a pixel. PixelAt and ColourEntry do no bounds
 * checks against the block themselves, so they depend on those checks having run first.
 */
#include "editor/clipboard/ClipboardDib.h"

#include <cstddef>

namespace {
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::uint32_t kUncompressed = 0;

// Little-endian. The top byte is widened before its shift, since a byte of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct DibLayout {
    std::int64_t width = 0;
    std::int64_t height = 0; // rows in the block; negative when stored top-down
    int bitCount = 0;
    // Entries really stored in the block; can be non-zero for 16 bits and up too, where the table
    // is skipped but still moves the start of the pixels.
    std::uint64_t colourCount = 0;
    std::size_t headerSize = 0;
    std::size_t entrySize = 0;
};

// 2 to the power bitCount for indexed depths (4 gives 16), 0 for the rest.
std::uint64_t DefaultColourCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 ? std::uint64_t(1) << bitCount : 0;
}

// On success the block holds at least headerSize bytes, the width is at least 1 and the height is
// not 0. The caller's subtraction and division rely on this.
std::optional<DibLayout> ReadLayout(std::span<const std::uint8_t> block)
{
    if (block.size() < 4)
        return std::nullopt;
    DibLayout layout;
    layout.headerSize = ReadU32(block, 0);
    if (layout.headerSize == kInfoHeaderSize && block.size() >= kInfoHeaderSize) {
        // Signed here, so a negative width is refused below and a negative height survives as the
        // top-down mark.
        layout.width = static_cast<std::int32_t>(ReadU32(block, 4));
        layout.height = static_cast<std::int32_t>(ReadU32(block, 8));
        layout.bitCount = ReadU16(block, 14);
        if (ReadU32(block, 16) != kUncompressed)
            return std::nullopt;
        const std::uint32_t used = ReadU32(block, 32);
        layout.colourCount = used != 0 ? used : DefaultColourCount(layout.bitCount);
        layout.entrySize = 4;
    } else if (layout.headerSize == kCoreHeaderSize && block.size() >= kCoreHeaderSize) {
        layout.width = ReadU16(block, 4);
        layout.height = ReadU16(block, 6);
        layout.bitCount = ReadU16(block, 10);
        layout.colourCount = DefaultColourCount(layout.bitCount);
        layout.entrySize = 3;
    } else {
        return std::nullopt;
    }
    const int bits = layout.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
    if (layout.width <= 0 || layout.height == 0)
        return std::nullopt;
    // Deeper pictures may carry a table of any length, as it is not used for their pixels; the
    // caller still checks that it fits.
    if (bits <= 8 && layout.colourCount > DefaultColourCount(bits))
        return std::nullopt;
    return layout;
}

std::uint32_t ColourEntry(std::span<const std::uint8_t> table, std::size_t entrySize, std::uint64_t count,
                          std::uint32_t index)
{
    // A short table is legal, so a pixel can point past it: with 16 entries, index 200 gives black
    // instead of reading pixel bytes as a colour.
    if (index >= count)
        return 0;
    const std::size_t at = index * entrySize;
    return std::uint32_t(table[at + 2]) << 16 | std::uint32_t(table[at + 1]) << 8 | table[at];
}

// Repeats the top bits at the bottom so the range ends stay exact: 31 becomes 248 | 7 = 255, and 0
// stays 0.
std::uint32_t Expand5(std::uint32_t value) { return value << 3 | value >> 2; }

std::uint32_t PixelAt(std::span<const std::uint8_t> row, std::int64_t x, const DibLayout& layout,
                      std::span<const std::uint8_t> table)
{
    const auto i = static_cast<std::size_t>(x);
    switch (layout.bitCount) {
    case 1:
        // The leftmost pixel is the highest bit: in 0xA0, pixel 2 is 0xA0 >> 5 & 1 = 1.
        return ColourEntry(table, layout.entrySize, layout.colourCount, row[i / 8] >> (7 - i % 8) & 1);
    case 4:
        return ColourEntry(table, layout.entrySize, layout.colourCount, row[i / 2] >> (i % 2 ? 0 : 4) & 15);
    case 8:
        return ColourEntry(table, layout.entrySize, layout.colourCount, row[i]);
    case 16: {
        const std::uint32_t v = ReadU16(row, i * 2);
        return Expand5(v >> 10 & 31) << 16 | Expand5(v >> 5 & 31) << 8 | Expand5(v & 31);
    }
    case 24:
        return std::uint32_t(row[i * 3 + 2]) << 16 | std::uint32_t(row[i * 3 + 1]) << 8 | row[i * 3];
    default:
        return ReadU32(row, i * 4) & 0xFFFFFF;
    }
}
}

std::optional<ClipboardPicture> ReadClipboardDib(std::span<const std::uint8_t> block)
{
    const std::optional<DibLayout> layout = ReadLayout(block);
    if (!layout)
        return std::nullopt;
    // In 64 bits, because a 32-bit count times 4 can pass 4 GB and would otherwise wrap to a small
    // size that seems to fit.
    const std::uint64_t tableBytes = layout->colourCount * layout->entrySize;
    if (tableBytes > block.size() - layout->headerSize)
        return std::nullopt;
    const std::uint64_t bitsAt = layout->headerSize + tableBytes;
    // Rows are padded to 4 bytes: 2 pixels of 24 bits are 48 bits, (48 + 31) / 32 * 4 = 8 bytes. A
    // width of at least 1 keeps this above 0 for the division below.
    const std::uint64_t stride = (static_cast<std::uint64_t>(layout->width) * layout->bitCount + 31) / 32 * 4;
    const bool topDown = layout->height < 0;
    const std::uint64_t rows = static_cast<std::uint64_t>(topDown ? -layout->height : layout->height);
    // Dividing avoids the overflow that rows * stride could have. It also bounds the pixel buffer
    // allocated next by the size of the block.
    if (rows > (block.size() - bitsAt) / stride)
        return std::nullopt;

    ClipboardPicture picture;
    picture.width = static_cast<int>(layout->width);
    picture.height = static_cast<int>(rows);
    picture.bitCount = layout->bitCount;
    picture.colourCount = static_cast<int>(layout->colourCount);
    picture.pixels.resize(static_cast<std::size_t>(layout->width) * rows);
    const auto table = block.subspan(layout->headerSize, static_cast<std::size_t>(tableBytes));
    for (std::uint64_t y = 0; y < rows; ++y) {
        // Bottom-up blocks store the last row first: with 2 rows, output row 0 is stored row 1.
        const std::uint64_t stored = topDown ? y : rows - 1 - y;
        const auto row = block.subspan(static_cast<std::size_t>(bitsAt + stored * stride), static_cast<std::size_t>(stride));
        std::uint32_t* out = picture.pixels.data() + y * static_cast<std::uint64_t>(layout->width);
        for (std::int64_t x = 0; x < layout->width; ++x)
            out[x] = PixelAt(row, x, *layout, table);
    }
    return picture;
}
