#pragma once
#include <cstdint>
#include <vector>

// The picture of the "Test texture" command: "tile.tga" repeated, else a
// pattern of 16 x 16 cells, each black where its column is not left of its
// row. Values are 0x00RRGGBB.
struct TestTile {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // rows from the top
};

// The 24- or 32-bit TGA at the path; none (0 x 0) for any other file.
TestTile LoadTestTile(const char* path);

// The test picture's value at (x, y): the tile's pixel (x mod w, y mod h),
// or the generated pattern without a tile.
std::uint32_t TestTextureValue(const TestTile& tile, int x, int y);
