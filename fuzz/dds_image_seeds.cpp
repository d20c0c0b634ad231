// Writes the seed images of fuzz_dds_image into the folder argv[1].
#include "testing/DdsFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    std::vector<DdsFixture> seeds;

    DdsFixture dxt1 = DdsBlockFixture("DXT1", 8, 8);
    dxt1.mipCount = 4;
    // 8 x 8 is four blocks of 8 bytes, one solid and 24 bytes of filler. The 4 x 4, 2 x 2 and 1 x
    // 1 levels take a block each, the other 24 bytes.
    dxt1.surfaces = DdsSolidDxt1Block(0xF800) + std::string(24, '\x5A') + std::string(24, '\x33');
    seeds.push_back(dxt1);

    DdsFixture cube = DdsBlockFixture("DXT5", 4, 4);
    cube.cube = true;
    // Each face is one 16-byte block, 8 bytes of alpha and then 8 of colour; the alpha bytes
    // differ from face to face.
    for (int face = 0; face < 6; ++face)
        cube.surfaces += std::string(8, static_cast<char>(face * 40)) + DdsSolidDxt1Block(0x07E0);
    seeds.push_back(cube);

    DdsFixture dxt3 = DdsBlockFixture("DXT3", 5, 3);
    // 5 x 3 rounds up to 2 x 1 blocks of 16 bytes, 32 in all.
    dxt3.surfaces = std::string(32, '\x77');
    seeds.push_back(dxt3);

    DdsFixture argb; // 4 x 4 A8R8G8B8
    argb.mipCount = 3;
    // Levels of 4 x 4, 2 x 2 and 1 x 1 pixels at 4 bytes each.
    argb.surfaces = std::string(64 + 16 + 4, '\x80');
    seeds.push_back(argb);

    DdsFixture rgb565;
    rgb565.width = 6;
    rgb565.height = 2;
    rgb565.pixelFlags = 0x40;
    rgb565.bitCount = 16;
    rgb565.red = 0xF800, rgb565.green = 0x7E0, rgb565.blue = 0x1F, rgb565.alpha = 0;
    // 6 * 2 pixels at 2 bytes each make 24.
    rgb565.surfaces = std::string(24, '\x21');
    seeds.push_back(rgb565);

    DdsFixture luminance;
    luminance.pixelFlags = 0x20000;
    luminance.bitCount = 8;
    luminance.red = 0xFF, luminance.green = luminance.blue = luminance.alpha = 0;
    luminance.surfaces = std::string(16, '\x10');
    seeds.push_back(luminance);

    int n = 0;
    for (const DdsFixture& seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".dds"), MakeDdsFile(seed));
    return 0;
}
