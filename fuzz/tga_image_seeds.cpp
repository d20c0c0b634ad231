// Writes the seed images of fuzz_tga_image into the folder argv[1].
#include "testing/TempDir.h"
#include "testing/TgaFixture.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    // The first four carry exactly the pixel bytes their size needs, such as 3 * 2 * 4 = 24 for
    // the second. They cover 24, 32, 8 and 16 bits, with an image id before the grey pixels. The
    // last declares run-length type 10 but supplies no pixel data of its own.
    const TgaFixture seeds[] = {
        {.width = 2, .height = 2, .pixelDepth = 24, .descriptor = 0, .pixels = std::string(12, '\x40')},
        {.width = 3, .height = 2, .pixelDepth = 32, .descriptor = 0x28, .pixels = std::string(24, '\x7f')},
        {.imageType = 3, .width = 4, .height = 1, .pixelDepth = 8, .descriptor = 0x20, .imageId = "ident",
         .pixels = "\1\2\3\4"},
        {.imageType = 2, .width = 2, .height = 3, .pixelDepth = 16, .pixels = std::string(12, '\x11')},
        {.imageType = 10, .width = 2, .height = 2},
    };
    int n = 0;
    for (const TgaFixture& seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".tga"), MakeTgaFile(seed));
    return 0;
}
