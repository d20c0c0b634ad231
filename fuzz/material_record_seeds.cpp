// Writes the seed materials of fuzz_material_record into the folder argv[1].
#include "testing/MaterialFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

// Writes three sample materials and one hand-written text as seed0.mtl to seed3.mtl, numbered in
// array order. The hand-written one combines a comment, nested braces, tab indents and a loose
// statement between two sections, so the reader and writer meet layout as well as keywords.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    const std::string seeds[] = {
        SampleTexturedMaterial(),
        SampleProceduralMaterial(),
        SampleTerrainMaterial(),
        MaterialFileText({"/ comment", "#Basic Material Properties", "{", "\tNO_DECALS = TRUE;", "\tDIFFUSE_MAP = PROCEDURAL_SHADER;",
                          "}", "loose;", "#Procedural Shader", "{", "\t#S", "\t{", "\t\tRndTexture = 1, a, b;",
                          "\t\tAnimTexture = 0.5, a, b;", "\t\tTextureBlend = ADD;", "\t\tSrcBlend = ONE;",
                          "\t\tDestBlend = ZERO;", "\t\tShakeUV = 1, 0.5, 0.2, 1, USE_V;", "\t}", "}"}),
    };
    int n = 0;
    for (const std::string& seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".mtl"), seed);
    return 0;
}
