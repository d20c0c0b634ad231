/*
 * Loads materials from files written on the spot and checks what loading adds to the parsed
 * properties: texture handles, blend and sort decisions, adjusted values, stage operations and log
 * lines. Most tests write maps and a material file, construct a Material under a load mode, then
 * inspect its members, the texture records and missing_files.log. The later tests cover
 * MaterialCache, which owns materials by exact name, and the hook that can replace it. Cache,
 * texture table, mounted packs, hook and log outlive a single Material, so tests reset what they
 * touch.
 */
#include "render/Material.h"

#include "foundation/LogChannels.h"
#include "foundation/PackFileSystem.h"
#include "render/MaterialCache.h"
#include "render/MaterialForTexture.h"
#include "render/tests/TextureFixture.h"
#include "testing/MaterialFixture.h"
#include "testing/PackArchiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Materials over the texture table of a recording device; map files are
// written below the folder Textures of the test's temporary folder.
class MaterialTest : public TextureTest {
protected:
    void SetUp() override { Open(); }
    // The cache is reached through static calls and belongs to no test object. Without clearing
    // it, a later test asking for the same name, such as wood.mtl, would get this test's material
    // instead of reading its own file.
    void TearDown() override { MaterialCache::Clear(); }

    // The texture file of the map name folder\file, depth / 8 bytes per pixel.
    static void WriteMap(const std::string& folder, const std::string& file, int width, int height, int depth = 24)
    {
        std::filesystem::create_directories("Textures/" + folder);
        // Every byte of every pixel is 0x40, so a 32-bit map has a uniform alpha of 0x40. Depth
        // must be a multiple of 8, as the pixel size is depth / 8: 1 byte for 8, 3 for 24, 4 for
        // 32.
        WriteTga("Textures/" + folder + "/" + file + ".tga", width, height, depth,
                 [depth](int, int) { return std::vector<std::uint8_t>(static_cast<std::size_t>(depth / 8), 0x40); });
    }

    // Callers supply complete lines with their semicolon; the tab, line ending, heading and braces
    // are added here. Writing under a name already used replaces the earlier text, which the
    // looping tests and the detach test depend on.
    static void WriteMaterial(const std::string& fileName, std::initializer_list<std::string_view> basicLines)
    {
        std::string text = MaterialFileText({"#Basic Material Properties", "{"});
        for (std::string_view line : basicLines)
            text += std::string("\t") + std::string(line) + "\r\n";
        WriteFileBytes(fileName, text + "}\r\n");
    }

    // No file counts as an empty log, so a test can compare with "" when nothing was reported. The
    // text builds up over a test; to see the lines of one load alone, the log is closed and
    // removed first.
    static std::string MissingLog()
    {
        return std::filesystem::exists("missing_files.log") ? ReadFileBytes("missing_files.log") : "";
    }

    // The search resumes one character after each hit, so overlapping hits count separately: "aa"
    // occurs twice in "aaa". The log lines searched for here do not overlap themselves.
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

// Properties come from (none).mtl while name and hash stay those of the requested file, so lookups
// by name still work. The substitute is processed like a normal material: its power of 5 is
// snapped to 8, and its lack of a diffuse map is reported under wood.mtl.
TEST_F(MaterialTest, MissingFileFallsBackToTheNoneMaterialAndKeepsItsName)
{
    WriteMaterial("(none).mtl", {"AMBIENT_INTENSITY = 0.25;", "SPECULAR_POWER = 5;"});
    Material material("wood.mtl", kMaterialCacheLoadMode);
    EXPECT_EQ(material.name, "wood.mtl");
    EXPECT_EQ(material.nameHash, MaterialNameHash("wood.mtl"));
    EXPECT_EQ(material.properties.ambientIntensity, 0.25f);
    EXPECT_EQ(material.properties.specularPower, 8.0f);
    std::string log = MissingLog();
    EXPECT_EQ(log.find("\nMissing material -> wood.mtl\n"), 0u) << log;
    EXPECT_EQ(Count(log, "Wrong material (no diffuse map) -> wood.mtl"), 1) << log;
}

// With no substitute either, loading stops after the one log line. The specular power shows it: it
// remains at the default 1, although a loaded file's power below 4 is raised to 4, and no line
// about an absent diffuse or bump map follows.
TEST_F(MaterialTest, WithoutAnyFileTheDefaultsStayAndNoMapIsTried)
{
    Material material("gone.mtl", kMaterialCacheLoadMode);
    EXPECT_EQ(MissingLog(), "\nMissing material -> gone.mtl\n");
    EXPECT_EQ(material.properties.specularPower, 1.0f);
    EXPECT_EQ(material.diffuseTexture, -1);
    EXPECT_EQ(material.bumpTexture, -1);

    // The log is closed before its file is removed, so that the next load starts with no earlier
    // lines and an empty result means that nothing was written.
    CloseLogFiles();
    std::filesystem::remove("missing_files.log");
    Material none(".\\(NONE).mtl", kMaterialCacheLoadMode);
    EXPECT_EQ(MissingLog(), "") << "the fallback itself is not reported missing";
}

TEST_F(MaterialTest, DiffuseMapDecidesTheAlphaBlendAndLogsWhatIsWrong)
{
    WriteMap("walls", "brick", 4, 4, 24);
    WriteMap("walls", "fence", 4, 4, 32);
    // A null logLine means the log must stay empty. The blend result follows the pixel depth of
    // the map: 24 bits gives an opaque material, 32 bits a blended one, and a map that did not
    // load leaves it opaque.
    struct Case {
        const char* diffuseLine;
        bool loaded;
        bool alphaBlended;
        const char* logLine;
    };
    const Case cases[] = {
        {"DIFFUSE_MAP = walls\\brick;", true, false, nullptr},
        {"DIFFUSE_MAP = walls\\fence;", true, true, nullptr},
        {"DIFFUSE_MAP = walls\\glass;", false, false,
         "Wrong material (wrong diffuse map) -> m.mtl (./Textures/walls/glass)\n"},
        {"AMBIENT_INTENSITY = 1;", false, false, "Wrong material (no diffuse map) -> m.mtl\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diffuseLine);
        CloseLogFiles();
        std::filesystem::remove("missing_files.log");
        // The bump map names a file that exists, so that no bump message mixes with the diffuse
        // message under test.
        WriteMaterial("m.mtl", {c.diffuseLine, "BUMP_MAP = walls\\brick;"});
        Material material("m.mtl", kMaterialCacheLoadMode);
        EXPECT_EQ(material.diffuseTexture >= 0, c.loaded);
        EXPECT_EQ(material.alphaBlended, c.alphaBlended);
        // With the default sorting values, sortFree is simply the opposite of alphaBlended. The
        // sorting keywords that break this link are tested separately.
        EXPECT_EQ(material.sortFree, !c.alphaBlended);
        std::string log = MissingLog();
        if (c.logLine)
            EXPECT_EQ(log, std::string("\n") + c.logLine);
        else
            EXPECT_EQ(log, "");
    }
}

// The editor loads a material under its name folded to lower case: the log
// lines name its file as the disk does, the map paths stay as written.
TEST_F(MaterialTest, LogLinesNameAFoldedMaterialsFileAsTheDiskDoes)
{
    std::filesystem::create_directory("Models");
    // Each log line begins with its own newline, so two messages in a row have an empty line
    // between them. Most cases below give no bump map and therefore expect this line after the one
    // they are about.
    const std::string bump = "\nWrong material (no bump map) -> Models/Wood.mtl\n";
    const std::string gloss = "\nWrong material (no gloss map) -> Models/Wood.mtl\n";
    // A procedural material of one stage of the lines.
    const auto stage = [](const std::string& lines) {
        return MaterialFileText({"#Basic Material Properties", "DIFFUSE_MAP = PROCEDURAL_SHADER;", "#Procedural Shader",
                                 "#Stage01"}) +
               lines;
    };
    std::string tooManyOperations;
    // The loop runs one past the limit: the message speaks of 64 operations, so 65 lines are
    // written and the last one triggers it.
    for (int i = 0; i <= kMaxStageOps; ++i)
        tooManyOperations += MaterialFileText({"SrcBlend = ONE;"});
    const struct {
        const char* what;
        const char* loaded;
        std::string file; // Models/Wood.mtl's text; empty: no file
        std::string logged;
    } cases[] = {
        {"no map", "models\\wood.mtl", MaterialFileText({"#Basic Material Properties", "AMBIENT_INTENSITY = 1;"}),
         "\nWrong material (no diffuse map) -> Models/Wood.mtl\n" + bump},
        {"maps not found", "models\\wood.mtl",
         MaterialFileText({"#Basic Material Properties", "DIFFUSE_MAP = walls\\Glass;", "BUMP_MAP = walls\\Glass;"}),
         "\nWrong material (wrong diffuse map) -> Models/Wood.mtl (./Textures/walls/Glass)\n"
         "\nWrong material (wrong bump map) -> Models/Wood.mtl (./Textures/walls/Glass)\n"},
        {"a stage's unknown name", "models\\wood.mtl", stage(MaterialFileText({"SrcBlend = one;"})),
         "\nWrong material (unknown name \"one\" in SrcBlend) -> Models/Wood.mtl\n" + bump},
        {"no gloss map", "models\\wood.mtl",
         MaterialFileText(
             {"#Basic Material Properties", "DIFFUSE_MAP = PROCEDURAL_SHADER;", "SPECULAR_INTENSITY = 0.5;"}),
         bump + gloss},
        {"no reflection map", "models\\wood.mtl",
         MaterialFileText(
             {"#Basic Material Properties", "DIFFUSE_MAP = PROCEDURAL_SHADER;", "REFLECTION_INTENSITY = 0.5;"}),
         bump + gloss + "\nWrong material (no reflection map) -> Models/Wood.mtl\n"},
        {"an unknown name after a stage's floats", "models\\wood.mtl",
         stage(MaterialFileText({"WaveDiffuse = 0.5, 2, 0.25, diffuse_rgb;"})),
         "\nWrong material (unknown name \"diffuse_rgb\" in WaveDiffuse) -> Models/Wood.mtl\n" + bump},
        {"too many operations in a stage", "models\\wood.mtl", stage(tooManyOperations),
         "\nWrong material (more than 64 operations in stage 0, the rest ignored) -> Models/Wood.mtl\n" + bump},
        {"too many values in a stage's line", "models\\wood.mtl",
         stage(MaterialFileText({"SelectTexture = walls\\a, walls\\b;"})),
         "\nWrong material (more than 1 values in SelectTexture, the rest ignored) -> Models/Wood.mtl\n" + bump},
        {"no file", "models\\gone.mtl", {}, "\nMissing material -> Models/gone.mtl\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloseLogFiles();
        std::filesystem::remove("missing_files.log");
        // The file of the previous case must go, or the case with an empty text would still find
        // it. That case loads another name, yet its log line also shows the folder as the disk
        // spells it.
        std::filesystem::remove("Models/Wood.mtl");
        if (!c.file.empty())
            WriteFileBytes("Models/Wood.mtl", c.file);
        Material material(c.loaded, kMaterialCacheLoadMode);
        // Correcting the spelling is confined to the log. The material keeps the folded name it
        // was asked for, since the cache compares names exactly.
        EXPECT_EQ(material.name, c.loaded);
        EXPECT_EQ(MissingLog(), c.logged);
    }
}

// A 32-bit diffuse map is read straight into its texture; one whose archive
// lost its last pixels after it was mounted is reported like any map that
// cannot be read, and no texture of it stays.
TEST_F(MaterialTest, DiffuseMapCutShortIsReportedAndLeavesNoTexture)
{
    WriteMap("walls", "brick", 4, 4, 24);
    const std::string map = TgaBytes(8, 8, 32, [](int, int) { return std::vector<std::uint8_t>{1, 2, 3, 4}; });
    const std::string archive = MakePackArchive({{"textures\\walls\\cut.tga", map}});
    WriteFileBytes("game.pak", archive);
    ASSERT_EQ(MountPack("game.pak", 0), kMountOk);
    // The cut lies one byte before the end of the map's data: its offset in the archive plus its
    // size, minus one. It comes after mounting, so the pack's directory still promises the full
    // size and the failure shows up only while pixels are being read. The offset can be searched
    // for because the archive stores the bytes unchanged.
    std::filesystem::resize_file("game.pak", archive.find(map) + map.size() - 1);
    WriteMaterial("m.mtl", {"DIFFUSE_MAP = walls\\cut;", "BUMP_MAP = walls\\brick;"});
    Material material("m.mtl", kMaterialCacheLoadMode);
    EXPECT_EQ(material.diffuseTexture, -1);
    EXPECT_GE(material.bumpTexture, 0);
    EXPECT_EQ(MissingLog(), "\nWrong material (wrong diffuse map) -> m.mtl (./Textures/walls/cut)\n");
    // The one occupied slot is the bump map. A second one would mean that the texture created for
    // the broken map was left behind in the table.
    EXPECT_EQ(std::count_if(g_renderDevice.textures.begin(), g_renderDevice.textures.end(),
                            [](const auto& slot) { return slot != nullptr; }),
              1);
    // Mounted packs are global state; left mounted, this one would still be searched by later
    // tests.
    UnmountAllPacks();
}

TEST_F(MaterialTest, EachMapIsLoadedOnlyWhenItsValuesAskForIt)
{
    WriteMap("m", "diffuse", 4, 4);
    // Neither the gloss nor the reflection file exists. That this stays unreported proves the
    // loads were not attempted, as the intensities that call for them are at their defaults.
    WriteMaterial("plain.mtl", {"DIFFUSE_MAP = m\\diffuse;", "GLOSS_MAP = m\\gloss;", "REFLECTION_MAP = m\\cube;"});
    Material plain("plain.mtl", kMaterialCacheLoadMode);
    // Built directly and not through the cache, so the file is loaded a second time and its
    // messages are repeated.
    Material again("plain.mtl", kMaterialCacheLoadMode);
    std::string log = MissingLog();
    EXPECT_EQ(Count(log, "Wrong material (no bump map) -> plain.mtl\n"), 2) << "once per load";
    EXPECT_EQ(Count(log, "gloss"), 0) << "no specular or reflection intensity";
    EXPECT_EQ(Count(log, "reflection"), 0);

    // Here the intensities are set but the map names are absent, which gives the "no ... map"
    // messages. Detail and broken glass maps need no intensity: naming them is enough for a load
    // to be tried, and a failed one is logged as "wrong".
    WriteMaterial("shiny.mtl", {"DIFFUSE_MAP = m\\diffuse;", "BUMP_MAP = m\\diffuse;", "SPECULAR_INTENSITY = 0.5;",
                                "REFLECTION_INTENSITY = 0.5;", "DETAIL_MAP = m\\detail;", "GLASS_BROKEN_MAP = m\\broken;"});
    Material shiny("shiny.mtl", kMaterialCacheLoadMode);
    log = MissingLog();
    EXPECT_EQ(Count(log, "Wrong material (no gloss map) -> shiny.mtl\n"), 1) << log;
    EXPECT_EQ(Count(log, "Wrong material (no reflection map) -> shiny.mtl\n"), 1) << log;
    EXPECT_EQ(Count(log, "Wrong material (wrong detail map) -> shiny.mtl (./Textures/m/detail)\n"), 1) << log;
    EXPECT_EQ(Count(log, "Wrong material (wrong broken glass map) -> shiny.mtl (./Textures/m/broken)\n"), 1) << log;
    EXPECT_GE(shiny.bumpTexture, 0);
    EXPECT_EQ(shiny.glossTexture, -1);
    EXPECT_EQ(shiny.detailTexture, -1);

    // The opposite of shiny.mtl: names are given but their files do not exist, so the same maps
    // are now reported as "wrong" with their path. The log was not removed in between; the
    // material name in each searched line keeps the three loads apart.
    WriteMaterial("lost.mtl", {"DIFFUSE_MAP = m\\diffuse;", "BUMP_MAP = m\\bump;", "SPECULAR_INTENSITY = 0.5;",
                               "GLOSS_MAP = m\\gloss;", "REFLECTION_INTENSITY = 0.5;", "REFLECTION_MAP = m\\cube;"});
    Material lost("lost.mtl", kMaterialCacheLoadMode);
    log = MissingLog();
    EXPECT_EQ(Count(log, "Wrong material (wrong bump map) -> lost.mtl (./Textures/m/bump)\n"), 1) << log;
    EXPECT_EQ(Count(log, "Wrong material (wrong gloss map) -> lost.mtl (./Textures/m/gloss)\n"), 1) << log;
    EXPECT_EQ(Count(log, "Wrong material (wrong reflection map) -> lost.mtl (./Textures/m/cube)\n"), 1) << log;
}

// The longer side keeps the written scale and the shorter one is reduced by the ratio of the
// sides, so that detail texels stay square. For 256 x 64 the scale 8 gives U 8 and V 8 * 64 / 256
// = 2; for 64 x 256 it is the reverse. Without DETAIL_TEXTURE both stay at 8, whatever the map's
// shape.
TEST_F(MaterialTest, DetailScalesFollowTheDiffuseProportions)
{
    WriteMap("d", "wide", 256, 64);
    WriteMap("d", "tall", 64, 256);
    WriteMaterial("wide.mtl", {"DIFFUSE_MAP = d\\wide;", "DETAIL_TEXTURE = TRUE;", "DETAIL_SCALE = 8;"});
    WriteMaterial("tall.mtl", {"DIFFUSE_MAP = d\\tall;", "DETAIL_TEXTURE = TRUE;", "DETAIL_SCALE = 8;"});
    WriteMaterial("off.mtl", {"DIFFUSE_MAP = d\\tall;", "DETAIL_SCALE = 8;"});
    Material wide("wide.mtl", kMaterialCacheLoadMode);
    EXPECT_EQ(wide.properties.detailScaleU, 8.0f);
    EXPECT_EQ(wide.properties.detailScaleV, 2.0f);
    Material tall("tall.mtl", kMaterialCacheLoadMode);
    EXPECT_EQ(tall.properties.detailScaleU, 2.0f);
    EXPECT_EQ(tall.properties.detailScaleV, 8.0f);
    Material off("off.mtl", kMaterialCacheLoadMode);
    EXPECT_EQ(off.properties.detailScaleU, 8.0f);
    EXPECT_EQ(off.properties.detailScaleV, 8.0f);
}

// The powers in the table go up to the next of 4, 8, 12 and 16, with 16 as the ceiling: 5 becomes
// 8, 12 stays, 12.5 and 30 become 16. A fog density of zero or less switches the fog off but keeps
// the number, as with -1; a density above 1 is lowered to 1.
TEST_F(MaterialTest, SpecularPowerSnapsAndFogIsKeptInRange)
{
    struct Case {
        const char* power;
        float snapped;
        const char* density;
        bool fog;
        float fogDensity;
    };
    const Case cases[] = {
        {"5", 8.0f, "3", true, 1.0f},     {"4", 4.0f, "0", false, 0.0f},  {"0.5", 4.0f, "-1", false, -1.0f},
        {"30", 16.0f, "0.5", true, 0.5f}, {"12.5", 16.0f, "1", true, 1.0f}, {"12", 12.0f, "1.5", true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        WriteMaterial("s.mtl", {std::string("SPECULAR_POWER = ") + c.power + ";", "VOLUMETRIC_FOG = TRUE;",
                                std::string("VOLUMETRIC_FOG_DENSITY = ") + c.density + ";"});
        Material material("s.mtl", kMaterialCacheLoadMode);
        EXPECT_EQ(material.properties.specularPower, c.snapped);
        EXPECT_EQ(material.properties.volumetricFog, c.fog);
        EXPECT_EQ(material.properties.volumetricFogDensity, c.fogDensity);
    }
}

// The opaque decision looks at the blend lines as written, not at the values used for drawing.
// With no lines at all, drawing still takes ONE and ZERO, yet the material counts as blended. A
// misspelt name acts like an absent line, and the order of the two lines does not matter.
TEST_F(MaterialTest, ProceduralMaterialIsOpaqueOnlyWithOneAndZeroInStageZero)
{
    WriteMap("fx", "lava", 4, 4);
    struct Case {
        const char* source;
        const char* destination;
        bool alphaBlended;
        std::int32_t drawnSource; // what drawing takes, the defaults ONE and ZERO included
        std::int32_t drawnDestination;
    };
    // The expected integers are Direct3D's blend values: ZERO is 1, ONE is 2 and SRC_ALPHA is 5.
    const Case cases[] = {
        {"SrcBlend = ONE;", "DestBlend = ZERO;", false, 2, 1},
        {"DestBlend = ZERO;", "SrcBlend = ONE;", false, 2, 1},
        {"SrcBlend = SRC_ALPHA;", "DestBlend = ZERO;", true, 5, 1},
        {"SrcBlend = ONE;", "DestBlend = ONE;", true, 2, 2},
        {"", "", true, 2, 1},
        {"SrcBlend = ONE;", "", true, 2, 1},
        {"", "DestBlend = ZERO;", true, 2, 1},
        {"SrcBlend = one;", "DestBlend = ZERO;", true, 2, 1}, // a misspelt name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.destination);
        // #Stage01 is stage index 0 in the calls below. The second stage always blends with
        // SRC_ALPHA, and the first cases still come out opaque, so later stages have no say in the
        // decision.
        WriteFileBytes("p.mtl", MaterialFileText({"#Basic Material Properties", "DIFFUSE_MAP = procedural_shader;",
                                                  "BUMP_MAP = fx\\lava;", "#Procedural Shader", "#Stage01",
                                                  "SelectTexture = fx\\lava;", c.source, c.destination, "#Stage02",
                                                  "SrcBlend = SRC_ALPHA;"}));
        Material material("p.mtl", kMaterialCacheLoadMode);
        EXPECT_TRUE(material.proceduralShader);
        EXPECT_EQ(material.diffuseTexture, -1);
        ASSERT_EQ(material.GetStageCount(), 2);
        EXPECT_EQ(material.alphaBlended, c.alphaBlended);
        // Found even in the cases whose text has no such line, because loading adds the default
        // blend operations to the stage. Index 1 is where the first value of an operation is read.
        const MaterialStageOp* source = material.FindStageOp(0, kOpSrcBlend);
        const MaterialStageOp* destination = material.FindStageOp(0, kOpDestBlend);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(destination, nullptr);
        EXPECT_EQ(source->Int(1), c.drawnSource);
        EXPECT_EQ(destination->Int(1), c.drawnDestination);
        const MaterialStageOp* select = material.FindStageOp(0, kOpSelectTexture);
        ASSERT_NE(select, nullptr);
        EXPECT_GE(select->Int(1), 0);
        // Textures get no default operation, unlike blending: a stage without SelectTexture yields
        // null. A stage index past the last one does so too, so callers must check before using
        // the result.
        EXPECT_EQ(material.FindStageOp(1, kOpSelectTexture), nullptr);
        EXPECT_EQ(material.FindStageOp(2, kOpSrcBlend), nullptr);
    }
}

TEST_F(MaterialTest, SortFreeUnlessAlphaBlendedAndSortedSlowly)
{
    WriteMap("s", "alpha", 4, 4, 32);
    struct Case {
        const char* sort;
        const char* fast;
        bool sortFree;
    };
    // The map is blended in all three cases. Sorting is needed just when TRANSPARENT_SORT is on
    // and the fast variant is off; either keyword alone can release the material from it.
    const Case cases[] = {
        {"TRUE", "FALSE", false},
        {"FALSE", "FALSE", true},
        {"TRUE", "TRUE", true},
    };
    for (const Case& c : cases) {
        WriteMaterial("a.mtl", {"DIFFUSE_MAP = s\\alpha;", std::string("TRANSPARENT_SORT = ") + c.sort + ";",
                                std::string("FAST_TRANSPARENT_SORT = ") + c.fast + ";"});
        Material material("a.mtl", kMaterialCacheLoadMode);
        EXPECT_TRUE(material.alphaBlended);
        EXPECT_EQ(material.sortFree, c.sortFree) << c.sort << " " << c.fast;
    }
}

// The second layer's texture cannot be loaded and its handle becomes -1, while the layer itself
// stays in the list. Code that draws layers therefore has to expect -1 handles without a hint in
// the log.
TEST_F(MaterialTest, TerrainLayersLoadTheirTextures)
{
    WriteMap("terrain", "grass", 4, 4);
    WriteFileBytes("t.mtl", SampleTerrainMaterial());
    Material material("t.mtl", kMaterialCacheLoadMode);
    EXPECT_TRUE(material.layeredTerrain);
    ASSERT_EQ(material.layers.size(), 2u);
    EXPECT_EQ(material.layers[0].maskTexture, -1);
    EXPECT_GE(material.layers[0].texture, 0);
    EXPECT_EQ(material.layers[1].texture, -1);
    EXPECT_EQ(material.layers[0].scaleV, 8.0f);
    EXPECT_EQ(MissingLog(), "\nWrong material (no bump map) -> t.mtl\n") << "layer textures fail silently";
}

TEST_F(MaterialTest, StageOperationsAndTimers)
{
    WriteFileBytes("st.mtl", MaterialFileText({"#Basic Material Properties", "DIFFUSE_MAP = PROCEDURAL_SHADER;",
                                               "#Procedural Shader", "#Stage01", "ShakeUV = 1, 0.5, USE_V;",
                                               "RandDiffuse = 0, 1, 0.5, DIFFUSE_A;", "ShakeUV = 2, 0.5, USE_U;"}));
    Material material("st.mtl", kMaterialCacheLoadMode);
    ASSERT_EQ(material.GetStageCount(), 1);
    // Three operations are written and three more come from loading, the default blend pair among
    // them. The written ones stand first, in file order, which is why the start of the array is
    // the first ShakeUV and index 2 the second.
    EXPECT_EQ(material.GetStageOpCount(0), 6);
    EXPECT_EQ(material.GetStageOps(0), material.FindStageOp(0, kOpShakeUV));
    EXPECT_EQ(material.GetStageOps(1), nullptr);
    EXPECT_EQ(material.GetStageOpCount(1), 0);
    EXPECT_EQ(material.FindStageOp(-1, kOpShakeUV), nullptr);

    MaterialStageOp* shake = material.FindStageOp(0, kOpShakeUV);
    MaterialStageOp* random = material.FindStageOp(0, kOpRandDiffuse);
    // Word 6 of ShakeUV and word 5 of RandDiffuse hold the time of the next change. Word 7 holds
    // other running state and gets a value too, so that a reset clearing too much would be
    // noticed.
    shake->SetFloat(6, 5.0f);
    shake->SetFloat(7, 0.25f);
    random->SetFloat(5, 3.0f);
    // Addressed by position, because FindStageOp returns the first match and would not reach this
    // second ShakeUV.
    material.stages[0][2].SetFloat(6, 7.0f);
    material.ResetStageTimers();
    EXPECT_EQ(shake->Word(6), 0u);
    EXPECT_EQ(shake->Float(7), 0.25f) << "only the next-change times";
    EXPECT_EQ(random->Word(5), 0u);
    EXPECT_EQ(material.stages[0][2].Float(6), 7.0f) << "only the first ShakeUV";
}

// Names that differ in case are separate entries, each with its own material. "oowd.mtl" has the
// letters of "wood.mtl" in another order and the same hash, so the cache must compare the names
// after the hashes match. It has no file, yet it is cached like the others.
TEST_F(MaterialTest, CacheComparesNamesExactly)
{
    WriteMaterial("wood.mtl", {"AMBIENT_INTENSITY = 0.5;"});
    Material* wood = MaterialCache::GetOrLoad("wood.mtl");
    EXPECT_EQ(MaterialCache::GetOrLoad("wood.mtl"), wood);
    EXPECT_EQ(wood->properties.ambientIntensity, 0.5f);
    Material* capital = MaterialCache::GetOrLoad("Wood.mtl");
    EXPECT_NE(capital, wood);
    EXPECT_EQ(capital->name, "Wood.mtl");
    EXPECT_EQ(capital->loadMode, kMaterialCacheLoadMode);
    Material* other = MaterialCache::GetOrLoad("oowd.mtl");
    EXPECT_NE(other, wood) << "same hash, other name";
    EXPECT_EQ(MaterialCache::GetCount(), 3);

    Material stranger;
    MaterialCache::Remove(&stranger);
    EXPECT_EQ(MaterialCache::GetCount(), 3);
    // The removed material shares its hash with "oowd.mtl". The lookups that follow check that
    // taking it out leaves both remaining entries reachable, with their old addresses.
    MaterialCache::Remove(wood);
    EXPECT_EQ(MaterialCache::GetCount(), 2);
    EXPECT_EQ(MaterialCache::GetOrLoad("oowd.mtl"), other);
    EXPECT_EQ(MaterialCache::GetOrLoad("Wood.mtl"), capital);
    MaterialCache::Clear();
    EXPECT_EQ(MaterialCache::GetCount(), 0);
    MaterialCache::Remove(MaterialCache::GetOrLoad("wood.mtl"));
    EXPECT_EQ(MaterialCache::GetCount(), 0) << "removing the only material";
}

TEST_F(MaterialTest, DetachHandsTheMaterialOverAndTheNameLoadsAfresh)
{
    WriteMaterial("wood.mtl", {"AMBIENT_INTENSITY = 0.5;"});
    Material* wood = MaterialCache::GetOrLoad("wood.mtl");
    Material stranger;
    EXPECT_EQ(MaterialCache::Detach(&stranger), nullptr);
    // Ownership moves to the caller, so the pointer from GetOrLoad stays valid after the cache has
    // forgotten the name. Detaching a material the cache does not hold returns null and changes
    // nothing.
    std::unique_ptr<Material> detached = MaterialCache::Detach(wood);
    ASSERT_EQ(detached.get(), wood);
    EXPECT_EQ(MaterialCache::GetCount(), 0);
    WriteMaterial("wood.mtl", {"AMBIENT_INTENSITY = 0.25;"});
    Material* fresh = MaterialCache::GetOrLoad("wood.mtl");
    // A meaningful comparison because the detached material is still alive: its memory cannot be
    // reused, so a different address proves a new object. The new intensity shows that the file
    // was read again.
    EXPECT_NE(fresh, wood);
    EXPECT_EQ(fresh->properties.ambientIntensity, 0.25f);
    EXPECT_EQ(detached->properties.ambientIntensity, 0.5f) << "still alive for the replacements";
    MaterialCache::Clear();
}

// Follows two settings through the order in which maps load. A forced detail of 1 halves 64 to 32,
// but once a stage or layer texture has been tried, even without success, the maps after it load
// at the full 64. NO_MIPMAPS holds up to and including the reflection map; detail and broken glass
// maps loaded after it have mipmaps again. If no reflection map is named, it holds to the end.
TEST_F(MaterialTest, EachMapLoadsWithTheDetailAndMipmapsOfItsStep)
{
    for (const char* file : {"diffuse", "gloss", "detail", "stage", "layer"})
        WriteMap("m", file, 64, 64);
    WriteMap("m", "glass", 64, 64, 32);
    WriteMap("m", "bump", 64, 64, 8);
    // A cube map file stacks its six square faces: 64 wide and 6 * 64 = 384 high.
    WriteMap("m", "cube", 64, 384);
    struct MapLoad {
        const char* map;
        std::uint32_t width; // 32: loaded with the detail shift 1
        bool mipmapped;
    };
    struct Case {
        const char* label;
        std::int32_t loadMode;
        std::vector<std::string> lines; // after FORCE_TEXTURE_DETAIL = 1
        std::vector<MapLoad> loads;
    };
    // Several lines in one string, without a final line ending because the loop below appends it.
    // It must stand before the next heading, as its keywords belong to the basic section.
    const std::string all = "BUMP_MAP = m\\bump;\r\nSPECULAR_INTENSITY = 1;\r\nGLOSS_MAP = m\\gloss;\r\n"
                            "DETAIL_MAP = m\\detail;\r\nGLASS_BROKEN_MAP = m\\glass;";
    const Case cases[] = {
        {"a plain material",
         kMaterialCacheLoadMode,
         {"DIFFUSE_MAP = m\\diffuse;", all},
         {{"diffuse", 32, true}, {"bump", 32, true}, {"gloss", 32, true}, {"detail", 32, true}, {"glass", 32, true}}},
        {"after a stage texture",
         kMaterialCacheLoadMode,
         {"DIFFUSE_MAP = PROCEDURAL_SHADER;", all, "#Procedural Shader", "#Stage01", "SelectTexture = m\\stage;"},
         {{"stage", 32, true}, {"bump", 64, true}, {"gloss", 64, true}, {"detail", 64, true}, {"glass", 64, true}}},
        {"after a stage texture that does not load",
         kMaterialCacheLoadMode,
         {"DIFFUSE_MAP = PROCEDURAL_SHADER;", all, "#Procedural Shader", "#Stage01", "SelectTexture = m\\none;"},
         {{"bump", 64, true}, {"detail", 64, true}}},
        {"a procedural material without stage textures",
         kMaterialCacheLoadMode,
         {"DIFFUSE_MAP = PROCEDURAL_SHADER;", all, "#Procedural Shader", "#Stage01", "TextureBlend = ADD;"},
         {{"bump", 32, true}, {"gloss", 32, true}, {"detail", 32, true}}},
        {"after a layer texture",
         kMaterialCacheLoadMode,
         {"DIFFUSE_MAP = LAYERED_TERRAIN;", all, "#Layered Terrain", "#Layer01", "Texture = m\\layer;"},
         {{"layer", 32, true}, {"bump", 64, true}, {"glass", 64, true}}},
        {"load mode 1",
         kMaterialFullDetail,
         {"DIFFUSE_MAP = PROCEDURAL_SHADER;", all, "#Procedural Shader", "#Stage01", "SelectTexture = m\\stage;"},
         {{"stage", 64, true}, {"bump", 64, true}, {"detail", 64, true}}},
        {"NO_MIPMAPS until a reflection map",
         kMaterialCacheLoadMode,
         {"NO_MIPMAPS = TRUE;", "DIFFUSE_MAP = m\\diffuse;", all, "REFLECTION_INTENSITY = 0.5;",
          "REFLECTION_MAP = m\\cube;"},
         {{"diffuse", 32, false},
          {"bump", 32, false},
          {"gloss", 32, false},
          {"reflection", 32, false},
          {"detail", 32, true},
          {"glass", 32, true}}},
        {"NO_MIPMAPS without a reflection map",
         kMaterialCacheLoadMode,
         {"NO_MIPMAPS = TRUE;", "DIFFUSE_MAP = m\\diffuse;", all, "REFLECTION_INTENSITY = 0.5;"},
         {{"diffuse", 32, false}, {"detail", 32, false}, {"glass", 32, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Textures are shared by name, so one left from the previous case would be handed out
        // again with its old width and mipmaps.
        rdReleaseAllTextures();
        std::string text = "#Basic Material Properties\r\nFORCE_TEXTURE_DETAIL = 1;\r\n";
        for (const std::string& line : c.lines)
            text += line + "\r\n";
        WriteFileBytes("d.mtl", text);
        Material material("d.mtl", c.loadMode);
        for (const MapLoad& load : c.loads) {
            const std::string map = load.map;
            // Any name not listed, here "stage", falls through to the texture selected in stage 0.
            // The handle is checked before its record is read, since a map that did not load is
            // -1.
            TextureHandle h = map == "diffuse"      ? material.diffuseTexture
                              : map == "bump"       ? material.bumpTexture
                              : map == "gloss"      ? material.glossTexture
                              : map == "reflection" ? material.reflectionTexture
                              : map == "detail"     ? material.detailTexture
                              : map == "glass"      ? material.brokenGlassTexture
                              : map == "layer"      ? material.layers.at(0).texture
                                                    : material.FindStageOp(0, kOpSelectTexture)->Int(1);
            ASSERT_GE(h, 0) << map;
            EXPECT_EQ(GetTextureWidth(h), load.width) << map;
            EXPECT_EQ(Record(h).levelCount > 1, load.mipmapped) << map;
            EXPECT_EQ(Record(h).ownerTag, static_cast<std::uint32_t>(c.loadMode)) << map;
        }
        // Both settings are globals that loading changes on the way. They must be back at their
        // neutral values afterwards, or textures loaded later by other code would inherit this
        // material's choices.
        EXPECT_FALSE(TextureBuildMipmaps);
        EXPECT_EQ(TextureDetailShift, 0);
    }
}

TEST_F(MaterialTest, MapsAreLoadedByKindWithTheLoadModeAsOwnerTag)
{
    WriteMap("k", "color", 8, 8);
    WriteMap("k", "height", 8, 8, 8);
    WriteMap("k", "cube", 8, 48);
    WriteMap("k", "glass", 8, 8, 32);
    WriteMaterial("k.mtl", {"DIFFUSE_MAP = k\\color;", "BUMP_MAP = k\\height;", "REFLECTION_INTENSITY = 1;",
                            "REFLECTION_MAP = k\\cube;", "GLOSS_MAP = k\\color;", "GLASS_BROKEN_MAP = k\\glass;"});
    Material material("k.mtl", kMaterialCacheLoadMode);
    ASSERT_GE(material.bumpTexture, 0);
    EXPECT_EQ(Record(material.bumpTexture).kind, 4u) << "a normal map";
    ASSERT_GE(material.reflectionTexture, 0);
    EXPECT_TRUE(Record(material.reflectionTexture).IsCube());
    // Both lines name the same file, so the second load returns the existing handle instead of
    // creating another texture.
    EXPECT_EQ(material.glossTexture, material.diffuseTexture);
    ASSERT_GE(material.brokenGlassTexture, 0);
    EXPECT_EQ(GetTextureKind(material.brokenGlassTexture), 1u);
    // The tag is the load mode the material was built with, here 2. The texture's own name is the
    // map name below .\Textures\, without a file extension.
    EXPECT_EQ(Record(material.diffuseTexture).ownerTag, 2u);
    EXPECT_STREQ(rdGetTextureName(material.diffuseTexture), ".\\Textures\\k\\color");
    EXPECT_EQ(MissingLog(), "");
}

TEST_F(MaterialTest, CubeMapWithoutMipCapabilityHasOneLevel)
{
    // SetUp has already opened the device with the full capabilities. It is shut down first and
    // opened again after the bit is cleared, so that the changed capabilities are the ones in
    // force.
    rdShutdown();
    Adapter().caps.TextureCaps &= ~static_cast<DWORD>(D3DPTEXTURECAPS_MIPCUBEMAP);
    Open();
    WriteMap("c", "cube", 8, 48);
    WriteMap("c", "detail", 8, 8);
    WriteMaterial("c.mtl", {"REFLECTION_INTENSITY = 1;", "REFLECTION_MAP = c\\cube;", "DETAIL_MAP = c\\detail;"});
    Material material("c.mtl", kMaterialCacheLoadMode);
    ASSERT_GE(material.reflectionTexture, 0);
    EXPECT_EQ(Record(material.reflectionTexture).levelCount, 1u);
    ASSERT_GE(material.detailTexture, 0);
    // The flat map keeps its mip chain, which shows that the cleared capability limits cube maps
    // alone.
    EXPECT_GT(Record(material.detailTexture).levelCount, 1u);
}

// The hook below is a lambda without captures, so the material it returns and the path it receives
// travel through these two globals.
Material* g_hookMaterial = nullptr;
std::string g_hookPath;

TEST_F(MaterialTest, MaterialForTextureGoesThroughTheInstalledHook)
{
    Material* fromCache = LoadMaterialForTexture("meshes\\stone.mtl");
    // The path serves unchanged as the cache key: asking the cache for the same text gives the
    // same material, although no such file was written.
    EXPECT_EQ(fromCache, MaterialCache::GetOrLoad("meshes\\stone.mtl")) << "without a hook, the cache";

    Material own;
    g_hookMaterial = &own;
    SetMaterialForTextureHook([](const char* path) {
        g_hookPath = path;
        return g_hookMaterial;
    });
    EXPECT_EQ(LoadMaterialForTexture("Meshes\\Stone.mtl"), &own);
    EXPECT_EQ(g_hookPath, "Meshes\\Stone.mtl");
    // The hook is global and hands out the address of a local material, so it has to be removed
    // before own goes out of scope.
    SetMaterialForTextureHook(nullptr);
}

} // namespace
