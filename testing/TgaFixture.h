#pragma once
#include <cstdint>
#include <string>

// The bytes of a small TGA file, laid out field by field: the 18-byte
// header, the image id, then the pixel bytes as given.
struct TgaFixture {
    std::uint8_t imageType = 2;
    std::uint8_t colorMapType = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pixelDepth = 24;
    std::uint8_t descriptor = 0;
    std::string imageId{};
    std::string pixels{};
};

std::string MakeTgaFile(const TgaFixture& fixture);
// A square top-down 32-bit image of pseudo-random bytes, for benchmarks.
TgaFixture NoiseTga32(int side);
