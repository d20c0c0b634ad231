#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A picture taken from a CF_DIB block in screen format: 32-bit 0x00RRGGBB
// pixels, rows top-down.
struct ClipboardPicture {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    // The colour-table length n; an indexed picture has one.
    int colourCount = 0;
    std::vector<std::uint32_t> pixels;

    bool HasColourTable() const { return colourCount != 0; }
};

// Reads a block made of a 40- or 12-byte header, its colour table and the
// uncompressed bits. Anything else (colour masks, compression, other headers,
// sizes or counts that do not fit the block) gives nothing.
std::optional<ClipboardPicture> ReadClipboardDib(std::span<const std::uint8_t> block);
