#include "testing/DibFixture.h"

namespace {
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
}

std::vector<std::uint8_t> DibFixture::Bytes() const
{
    std::vector<std::uint8_t> block;
    PutLittleEndian(block, static_cast<std::uint32_t>(headerSize), 4);
    const int fieldSize = headerSize == 12 ? 2 : 4;
    PutLittleEndian(block, static_cast<std::uint32_t>(width), fieldSize);
    PutLittleEndian(block, static_cast<std::uint32_t>(height), fieldSize);
    PutLittleEndian(block, 1, 2);
    PutLittleEndian(block, static_cast<std::uint32_t>(bitCount), 2);
    if (headerSize != 12) {
        PutLittleEndian(block, compression, 4);
        block.resize(block.size() + 12, 0); // image size, resolution
        PutLittleEndian(block, colourUsed, 4);
        PutLittleEndian(block, 0, 4);
        block.resize(static_cast<std::size_t>(headerSize), 0);
    }
    for (std::uint32_t colour : table)
        PutLittleEndian(block, colour, headerSize == 12 ? 3 : 4);
    block.insert(block.end(), bits.begin(), bits.end());
    return block;
}

std::vector<std::uint32_t> DibGreyTable(int count)
{
    std::vector<std::uint32_t> table;
    for (int i = 0; i < count; ++i)
        table.push_back(0x010101u * static_cast<std::uint32_t>(i));
    return table;
}
