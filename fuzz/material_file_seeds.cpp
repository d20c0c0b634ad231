// Writes the seed materials of fuzz_material_file into the folder argv[1].
#include "testing/MaterialFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

// Collects three sample materials and one hand-written procedural shader, then writes them as
// seed0.mtl to seed3.mtl in array order. The last one adds random textures and UV shaking and
// stretching to the mix.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    const std::string seeds[] = {
        SampleTexturedMaterial(),
        SampleProceduralMaterial(),
        SampleTerrainMaterial(),
        MaterialFileText({"#Procedural Shader", "#S", "RndTexture = 1, a\\b, c\\d;", "ShakeUV = 1, 0.5, USE_V;",
                          "SetDiffuse = 255, 0, 0, 255;", "StretchSinUV = 0.5, 0.5, 0.1, 1, 6.28, USE_UV;"}),
    };
    int n = 0;
    for (const std::string& seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".mtl"), seed);
    return 0;
}
