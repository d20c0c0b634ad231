// Writes the seed images of fuzz_texture_file into the folder argv[1].
#include "testing/TempDir.h"
#include "testing/TgaFixture.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    // Each pixel string is width x height x pixelDepth / 8 bytes long: 12 x 2 at 24 bits is 12 * 2
    // * 3 = 72. In the descriptor, bit 0x20 puts the first row at the top and the low four bits
    // count alpha bits, so 0x28 is top-down with 8 alpha bits and 0x08 is bottom-up.
    const TgaFixture seeds[] = {
        // Read straight into the levels: 32 bits, rows from the top.
        {.width = 4, .height = 2, .pixelDepth = 32, .descriptor = 0x28, .pixels = std::string(32, '\x7f')},
        {.width = 3, .height = 5, .pixelDepth = 32, .descriptor = 0x28, .imageId = "id", .pixels = std::string(60, '\x21')},
        {.width = 4, .height = 2, .pixelDepth = 32, .descriptor = 0x08, .pixels = std::string(32, '\x40')},
        {.width = 12, .height = 2, .pixelDepth = 24, .descriptor = 0x20, .pixels = std::string(72, '\x10')},
        {.imageType = 3, .width = 4, .height = 4, .pixelDepth = 8, .descriptor = 0x20, .pixels = std::string(16, '\x05')},
        {.width = 2, .height = 3, .pixelDepth = 16, .descriptor = 0x21, .pixels = std::string(12, '\x11')},
    };
    int n = 0;
    for (const TgaFixture& seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".tga"), MakeTgaFile(seed));
    return 0;
}
