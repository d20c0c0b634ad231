#pragma once
#include <cstdint>
#include <vector>

// A CF_DIB block written field by field: a 40- or 12-byte header (any other
// size writes the 40-byte fields padded to it), the colour table and the bits.
struct DibFixture {
    int headerSize = 40;
    int width = 2;
    int height = 2;
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t colourUsed = 0;
    std::vector<std::uint32_t> table; // 0x00RRGGBB
    std::vector<std::uint8_t> bits;

    std::vector<std::uint8_t> Bytes() const;
};

// count entries of grey: entry i is 0x00iiiiii.
std::vector<std::uint32_t> DibGreyTable(int count);
