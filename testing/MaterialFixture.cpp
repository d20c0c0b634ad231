#include "testing/MaterialFixture.h"

#include "testing/TempDir.h"
#include "testing/TgaFixture.h"

#include <filesystem>

std::string MaterialFileText(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string SampleTexturedMaterial()
{
    return MaterialFileText({
        "#Basic Material Properties",
        "{",
        "\tAMBIENT_INTENSITY = 1.00;",
        "\tSELF_ILLUMINATION = 0, 0, 0;",
        "\tLIGHT_ILLUMINATION = FALSE;",
        "\tDIFFUSE_MAP = walls\\brick;",
        "\tBUMP_MAP = common\\default_bump;",
        "\tBUMP_SCALE = 0.00;",
        "\tSPECULAR_INTENSITY  = 0.00;",
        "\tSPECULAR_POWER = 0.00;",
        "\tGLOSS_MAP = common\\default_gloss;",
        "\tREFLECTION_MAP = common\\default_cube;",
        "\tREFLECTION_INTENSITY = 0.00;",
        "\tLIGHT_REFLECTION = FALSE;",
        "}",
        "",
    });
}

std::string SampleProceduralMaterial()
{
    return MaterialFileText({
        "#Basic Material Properties",
        "{",
        "\tAMBIENT_INTENSITY = 1.00;",
        "\tDIFFUSE_MAP = PROCEDURAL_SHADER;",
        "\tBUMP_MAP = common\\default_bump;",
        "}",
        "",
        "",
        "#Procedural Shader",
        "{",
        "\t#Stage01",
        "\t{",
        "\t\tSelectTexture = fx\\lava;",
        "\t\tTextureBlend = MODULATE;",
        "\t\tSrcBlend = ONE;",
        "\t\tDestBlend = ZERO;",
        "\t\tScrollUV = 0.100, 0.250;",
        "\t}",
        "\t#Stage02",
        "\t{",
        "\t\tAnimTexture = 0.500, fx\\glow1, fx\\glow2, fx\\glow3;",
        "\t\tTextureBlend = ADD;",
        "\t\tSrcBlend = SRC_ALPHA;",
        "\t\tDestBlend = ONE;",
        "\t\tWaveDiffuse = 0.500, 2.000, 0.250, 1.000, 0.000, DIFFUSE_RGB;",
        "\t}",
        "}",
    });
}

std::string SampleTerrainMaterial()
{
    return MaterialFileText({
        "#Basic Material Properties",
        "{",
        "\tDIFFUSE_MAP = LAYERED_TERRAIN;",
        "}",
        "#Layered Terrain",
        "{",
        "\t#Layer01",
        "\t{",
        "\t\tMask = terrain\\mask1;",
        "\t\tTexture = terrain\\grass;",
        "\t\tScaleUV = 4.000, 8.000;",
        "\t}",
        "\t#Layer02",
        "\t{",
        "\t\tTexture = terrain\\rock;",
        "\t}",
        "}",
    });
}

void WriteDefaultMapTextures(const std::string& textureFolder)
{
    const std::filesystem::path common = std::filesystem::path(textureFolder) / "common";
    std::filesystem::create_directories(common);
    for (const char* map : {"default_bump", "default_gloss", "default_reflection"})
        WriteFileBytes(common / (std::string(map) + ".tga"), MakeTgaFile({2, 0, 1, 1, 24, 0x20, "", std::string(3, '\0')}));
}
