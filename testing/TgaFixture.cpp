/*
 * Builds TGA images in memory, either from given fields or filled with repeatable noise.
 */
#include "testing/TgaFixture.h"

namespace {

// Low byte first, as TGA stores words: 0x0102 becomes 02 01.
void AppendU16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

} // namespace

std::string MakeTgaFile(const TgaFixture& f)
{
    std::string out;
    // The length has one byte, so an image id may have at most 255 characters.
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

TgaFixture NoiseTga32(int side)
{
    TgaFixture f;
    f.width = static_cast<std::uint16_t>(side);
    f.height = static_cast<std::uint16_t>(side);
    f.pixelDepth = 32;
    f.descriptor = 0x28; // top-down, 8 alpha bits
    f.pixels.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    // The fixed seed gives the same image on every run. The top byte of the state is used because
    // the low bits of such a generator repeat quickly.
    std::uint32_t state = 12345;
    for (char& byte : f.pixels) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return f;
}
