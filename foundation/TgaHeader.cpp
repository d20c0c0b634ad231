/*
 * Translates a TGA header to and from its 18 bytes field by field, so neither struct padding nor
 * the machine's byte order affects the file. The remaining functions judge a decoded header and
 * derive the pixel sizes from it.
 */
#include "foundation/TgaHeader.h"

namespace {

std::uint16_t ReadU16(const std::uint8_t* p)
{
    // Low byte first: 0x40, 0x01 reads as 0x0140, which is 320.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void WriteU16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

TgaHeader DecodeTgaHeader(std::span<const std::uint8_t, kTgaHeaderSize> bytes)
{
    TgaHeader h;
    h.idLength = bytes[0];
    h.colorMapType = bytes[1];
    h.imageType = bytes[2];
    // Bytes 3 to 7 are carried uninterpreted, so decoding and encoding leave them unchanged.
    for (std::size_t i = 0; i < h.colorMapSpec.size(); ++i)
        h.colorMapSpec[i] = bytes[3 + i];
    h.xOrigin = ReadU16(&bytes[8]);
    h.yOrigin = ReadU16(&bytes[10]);
    h.width = ReadU16(&bytes[12]);
    h.height = ReadU16(&bytes[14]);
    h.pixelDepth = bytes[16];
    h.descriptor = bytes[17];
    return h;
}

std::array<std::uint8_t, kTgaHeaderSize> EncodeTgaHeader(const TgaHeader& h)
{
    std::array<std::uint8_t, kTgaHeaderSize> bytes{};
    bytes[0] = h.idLength;
    bytes[1] = h.colorMapType;
    bytes[2] = h.imageType;
    for (std::size_t i = 0; i < h.colorMapSpec.size(); ++i)
        bytes[3 + i] = h.colorMapSpec[i];
    WriteU16(&bytes[8], h.xOrigin);
    WriteU16(&bytes[10], h.yOrigin);
    WriteU16(&bytes[12], h.width);
    WriteU16(&bytes[14], h.height);
    bytes[16] = h.pixelDepth;
    bytes[17] = h.descriptor;
    return bytes;
}

bool IsSupportedTga(const TgaHeader& h)
{
    // These depths are whole bytes, which keeps the division in TgaRowBytes exact.
    bool depthOk = h.pixelDepth == 8 || h.pixelDepth == 16 || h.pixelDepth == 24 || h.pixelDepth == 32;
    return h.colorMapType == 0 && (h.imageType == kTgaTrueColor || h.imageType == kTgaGrayScale) && depthOk;
}

std::size_t TgaRowBytes(const TgaHeader& h)
{
    // Rows have no padding: 100 pixels of 24 bits take 300 bytes.
    return std::size_t{h.width} * (h.pixelDepth / 8);
}

std::uint64_t TgaPixelBytes(const TgaHeader& h)
{
    // Multiplied in 64 bits, since 65535 x 65535 pixels of 4 bytes exceed 32 bits.
    return std::uint64_t{TgaRowBytes(h)} * h.height;
}
