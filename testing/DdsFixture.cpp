#include "testing/DdsFixture.h"

namespace {
void Put(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t FourCC(const char* c)
{
    return static_cast<std::uint8_t>(c[0]) | static_cast<std::uint8_t>(c[1]) << 8 |
        static_cast<std::uint8_t>(c[2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[3])) << 24;
}
}

std::string MakeDdsFile(const DdsFixture& f)
{
    const bool blocks = f.fourCC != 0;
    const std::uint32_t blockBytes = f.fourCC == FourCC("DXT1") ? 8 : 16;
    const std::uint32_t pitch = blocks ? ((f.width + 3) / 4) * ((f.height + 3) / 4) * blockBytes
                                       : f.width * f.bitCount / 8;
    std::string out = "DDS ";
    Put(out, 124);
    Put(out, 0x1 | 0x2 | 0x4 | 0x1000 | (f.mipCount ? 0x20000 : 0) | (blocks ? 0x80000 : 0x8));
    Put(out, f.height);
    Put(out, f.width);
    Put(out, pitch);
    Put(out, 0); // depth
    Put(out, f.mipCount);
    for (int i = 0; i < 11; ++i)
        Put(out, 0);
    Put(out, 32);
    Put(out, blocks ? 0x4 : f.pixelFlags);
    Put(out, f.fourCC);
    Put(out, blocks ? 0 : f.bitCount);
    for (std::uint32_t mask : {f.red, f.green, f.blue, f.alpha})
        Put(out, blocks ? 0 : mask);
    Put(out, 0x1000 | (f.mipCount ? 0x400008 : 0) | (f.cube ? 0x8 : 0));
    Put(out, f.cube ? 0xFE00 : 0);
    for (int i = 0; i < 3; ++i)
        Put(out, 0);
    return out + f.surfaces;
}

DdsFixture DdsBlockFixture(const char* fourCC, std::uint32_t width, std::uint32_t height)
{
    DdsFixture f;
    f.width = width;
    f.height = height;
    f.fourCC = FourCC(fourCC);
    return f;
}

std::string DdsSolidDxt1Block(std::uint16_t colour565)
{
    std::string block;
    for (int i = 0; i < 2; ++i) {
        block += static_cast<char>(colour565 & 0xFF);
        block += static_cast<char>(colour565 >> 8);
    }
    return block + std::string(4, '\0');
}

void PutDdsWord(std::string& file, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        file.at(offset + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}
