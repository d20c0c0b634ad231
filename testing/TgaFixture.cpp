#include "testing/TgaFixture.h"

namespace {

void AppendU16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

} // namespace

std::string MakeTgaFile(const TgaFixture& f)
{
    std::string out;
    out += static_cast<char>(f.imageId.size());
    out += static_cast<char>(f.colorMapType);
    out += static_cast<char>(f.imageType);
    out.append(5, '\0'); // colour-map specification
    AppendU16(out, 0);   // x origin
    AppendU16(out, 0);   // y origin
    AppendU16(out, f.width);
    AppendU16(out, f.height);
    out += static_cast<char>(f.pixelDepth);
    out += static_cast<char>(f.descriptor);
    return out + f.imageId + f.pixels;
}
