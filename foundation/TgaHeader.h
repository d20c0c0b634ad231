#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The 18-byte header of a Truevision TGA file, little-endian on disk.
constexpr std::size_t kTgaHeaderSize = 18;
constexpr std::uint8_t kTgaTrueColor = 2;
constexpr std::uint8_t kTgaGrayScale = 3;
constexpr std::uint8_t kTgaAlphaBitsMask = 0x0F;
constexpr std::uint8_t kTgaTopToBottom = 0x20; // descriptor: the first row stored is the top row

struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 0;
    std::array<std::uint8_t, 5> colorMapSpec{};
    std::uint16_t xOrigin = 0;
    std::uint16_t yOrigin = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pixelDepth = 0;
    std::uint8_t descriptor = 0;
};

TgaHeader DecodeTgaHeader(std::span<const std::uint8_t, kTgaHeaderSize> bytes);
std::array<std::uint8_t, kTgaHeaderSize> EncodeTgaHeader(const TgaHeader& header);

// Uncompressed true colour or grey scale of 8, 16, 24 or 32 bits, no colour map.
bool IsSupportedTga(const TgaHeader& header);
// width x height x (depth / 8).
std::uint64_t TgaPixelBytes(const TgaHeader& header);
std::size_t TgaRowBytes(const TgaHeader& header);
