#pragma once
#include "foundation/TgaHeader.h"

#include <cstdint>
#include <optional>
#include <vector>

// Results of the TgaImage operations.
enum TgaResult : int {
    kTgaOk = 0,
    kTgaCannotOpen = 1,
    kTgaNoImage = 3,     // nothing loaded, or the file ends before its header or pixels do
    kTgaUnsupported = 4, // colour map, compressed or other type, or a depth other than 8, 16, 24, 32
    kTgaCannotCreate = 5,
};

struct TgaImageInfo {
    std::uint8_t imageType = 0;
    std::uint8_t alphaBits = 0;
    std::uint8_t* pixels = nullptr;
    std::uint8_t pixelDepth = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// One uncompressed TGA image: its header and its pixels exactly as stored
// (blue, green, red, alpha), rows running from the top.
class TgaImage {
public:
    // Reads the pixels after the header and the image id; rows stored bottom
    // up are turned and the descriptor says top down. A refused image (4)
    // keeps its header and counts as loaded without pixels.
    int Load(const char* fileName);
    static int ReadInfo(const char* fileName, TgaImageInfo& info);
    int GetInfo(TgaImageInfo& info);
    // Copies the header and makes a zeroed pixel block of its size.
    void Create(const TgaHeader& header);
    // Writes the header with id length 0 and the pixels; the old file stays
    // as it was unless the whole image was written.
    int Save(const char* fileName);
    // Takes the caller's block; Save needs it to hold the header's size.
    void SetPixels(std::vector<std::uint8_t> block);
    void FreePixels();

private:
    int Unload(int result);

    std::optional<std::vector<std::uint8_t>> pixels_;
    bool loaded_ = false;
    TgaHeader header_;
};
