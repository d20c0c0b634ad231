#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The bytes of a small .dds file: the 128-byte header from these fields, then
// the surface bytes as given (face by face, each face's levels from 0).
struct DdsFixture {
    std::uint32_t width = 4;
    std::uint32_t height = 4;
    std::uint32_t mipCount = 0; // 0: no mip-map count written, one level
    std::uint32_t fourCC = 0;   // a block format by its four characters; 0 for the fields below
    std::uint32_t pixelFlags = 0x41; // RGB 0x40, alpha pixels 0x1, alpha 0x2, luminance 0x20000
    std::uint32_t bitCount = 32;
    std::uint32_t red = 0xFF0000, green = 0xFF00, blue = 0xFF, alpha = 0xFF000000;
    bool cube = false;
    std::string surfaces{};
};

std::string MakeDdsFile(const DdsFixture& fixture);
// A block-compressed fixture: "DXT1", "DXT3" or "DXT5".
DdsFixture DdsBlockFixture(const char* fourCC, std::uint32_t width, std::uint32_t height);
// One DXT1 block of a single opaque colour given as R5G6B5.
std::string DdsSolidDxt1Block(std::uint16_t colour565);
// Stores a little-endian word into a file made by MakeDdsFile, to spoil a header field.
void PutDdsWord(std::string& file, std::size_t offset, std::uint32_t value);
