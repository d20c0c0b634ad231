/*
 * Checks how material scripts become shader stages and terrain layers: the name tables, the
 * splitting of map names, each stage command, the limits and the log lines for bad input. The
 * fixture writes the script text to a file, loads it and parses it with a context whose texture
 * loader hands out counting handles and records the names. The tests can therefore compare
 * operation words with handles that follow from the order of the requests, and see which maps were
 * never asked for. Rejected values are looked up in missing_files.log.
 */
#include "render/MaterialParser.h"

#include "foundation/LogChannels.h"
#include "foundation/TextScript.h"
#include "render/MaterialNameTables.h"
#include "testing/CommaDecimalLocale.h"
#include "testing/MaterialFixture.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A parameter word as a test expects it.
struct Word {
    std::uint32_t bits;
};
// Operation words are raw 32-bit values, so floats are compared by bit pattern: a number stored as
// an integer where a float belongs fails the check.
Word F(float value) { return {std::bit_cast<std::uint32_t>(value)}; }
Word I(std::int32_t value) { return {static_cast<std::uint32_t>(value)}; }

// Words are numbered from 1. Those beyond the expected list must be 0, so a stray extra value is
// found as well.
void ExpectWords(const MaterialStageOp& op, const std::vector<Word>& expected, const std::string& where)
{
    for (int w = 1; w <= kStageOpWords; ++w) {
        std::uint32_t want = w <= static_cast<int>(expected.size()) ? expected[w - 1].bits : 0;
        EXPECT_EQ(op.Word(w), want) << where << ": w" << w << " is " << op.Float(w) << " / " << op.Int(w);
    }
}

class MaterialParserTest : public ::testing::Test {
protected:
    // The members are destroyed after TearDown, so the log files are closed before dir goes away.
    void TearDown() override { CloseLogFiles(); }

    TextScript Load(const std::string& text)
    {
        WriteFileBytes("test.mtl", text);
        return TextScript("test.mtl");
    }

    // Handles from 0 in the order of the requests; names below "missing\" fail.
    MaterialParseContext Context()
    {
        // The lambda holds the fixture's pointer, so a context must not outlive the test. A
        // failing name returns before it is recorded and therefore uses up no handle.
        return {"test.mtl", [this](const char* name) -> std::int32_t {
                    if (std::string(name).starts_with("missing\\"))
                        return -1;
                    requested.push_back(name);
                    return static_cast<std::int32_t>(requested.size() - 1);
                }};
    }

    // The script ends with this call; tests that look at its position afterwards load and parse it
    // themselves.
    std::vector<MaterialStage> ParseStages(std::initializer_list<std::string_view> lines)
    {
        TextScript script = Load(MaterialFileText(lines));
        return ParseProceduralShader(script, Context());
    }

    std::string MissingLog() { return ReadFileBytes("missing_files.log"); }

    TempDir dir;
    CapturedDebugOutput debug;
    std::vector<std::string> requested;
};

TEST(MaterialNameTablesTest, NamesMatchExactly)
{
    struct Case {
        std::int32_t (*table)(const char*);
        const char* name;
        std::int32_t value;
    };
    // Wrong case, a trailing blank, the empty string and a name from another table all have to
    // give -1: the tables neither trim nor fold case.
    const Case cases[] = {
        {TextureOpFromName, "SELECT_TEXTURE", 2}, {TextureOpFromName, "SELECT_DIFFUSE", 3},
        {TextureOpFromName, "MODULATE", 4},       {TextureOpFromName, "MODULATE2X", 5},
        {TextureOpFromName, "MODULATE4X", 6},     {TextureOpFromName, "ADD", 7},
        {TextureOpFromName, "ADDSIGNED", 8},      {TextureOpFromName, "ADDSIGNED2X", 9},
        {TextureOpFromName, "SUBTRACT", 10},      {TextureOpFromName, "ADDSMOOTH", 11},
        {TextureOpFromName, "INV_SUBTRACT", 27},  {TextureOpFromName, "modulate", -1},
        {TextureOpFromName, "MODULATE ", -1},     {TextureOpFromName, "", -1},
        {BlendFactorFromName, "ZERO", 1},         {BlendFactorFromName, "ONE", 2},
        {BlendFactorFromName, "SRC_COLOR", 3},    {BlendFactorFromName, "INVSRC_COLOR", 4},
        {BlendFactorFromName, "SRC_ALPHA", 5},    {BlendFactorFromName, "INVSRC_ALPHA", 6},
        {BlendFactorFromName, "DEST_ALPHA", 7},   {BlendFactorFromName, "INVDEST_ALPHA", 8},
        {BlendFactorFromName, "DEST_COLOR", 9},   {BlendFactorFromName, "INVDEST_COLOR", 10},
        {BlendFactorFromName, "SRC_ALPHASAT", 11}, {BlendFactorFromName, "BOTHSRC_ALPHA", 12},
        {BlendFactorFromName, "BOTHINVSRC_ALPHA", 13}, {BlendFactorFromName, "one", -1},
        {BlendFactorFromName, "MODULATE", -1},
        {DiffuseChannelFromName, "DIFFUSE_R", 0}, {DiffuseChannelFromName, "DIFFUSE_G", 1},
        {DiffuseChannelFromName, "DIFFUSE_B", 2}, {DiffuseChannelFromName, "DIFFUSE_A", 3},
        {DiffuseChannelFromName, "DIFFUSE_RGB", 4}, {DiffuseChannelFromName, "DIFFUSE_RGBA", 5},
        {DiffuseChannelFromName, "diffuse_r", -1},
        {UvAxisFromName, "USE_U", 0}, {UvAxisFromName, "USE_V", 1}, {UvAxisFromName, "USE_UV", 2},
        {UvAxisFromName, "USE_W", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table(c.name), c.value) << c.name;
    // A null name counts as unknown.
    EXPECT_EQ(TextureOpFromName(nullptr), -1);
}

TEST(MapNameTest, SplitsAtTheFirstBackslash)
{
    struct Case {
        const char* mapName;
        const char* folder;
        const char* file;
        const char* path;
    };
    const Case cases[] = {
        {"walls\\brick", "walls", "brick", ".\\Textures\\walls\\brick"},
        {"a\\b\\c", "a", "b\\c", ".\\Textures\\a\\b\\c"},
        {"brick", "", "brick", ".\\Textures\\brick"},
        {"\\stone", "", "stone", ".\\Textures\\stone"},
        {"", "", "", ".\\Textures\\"},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so that a part that is empty in the map name must really be cleared
        // and not just left alone.
        std::string folder = "old";
        std::string file = "old";
        SplitMapName(c.mapName, folder, file);
        EXPECT_EQ(folder, c.folder) << c.mapName;
        EXPECT_EQ(file, c.file) << c.mapName;
        // The path is put together from the parts, so a leading backslash is not doubled:
        // "\\stone" gives the same path as "stone".
        EXPECT_EQ(MapTexturePath(c.mapName), c.path) << c.mapName;
    }
}

TEST_F(MaterialParserTest, EveryCommandGivesItsTypeAndWords)
{
    struct Case {
        const char* line;
        std::uint32_t type;
        std::vector<Word> words;
    };
    // AnimTexture puts its handles right after the time, while RndTexture first stores their
    // count: three maps give 2.0, 3, 0, 1, 2. SetDiffuse turns its decimals into integers, and a
    // name such as DIFFUSE_RGB becomes the word after the floats.
    const Case cases[] = {
        {"SelectTexture = fx\\lava;", kOpSelectTexture, {I(0)}},
        {"AnimTexture = 0.500, fx\\a, fx\\b;", kOpAnimTexture, {F(0.5f), I(0), I(1)}},
        {"RndTexture = 2.0, fx\\a, fx\\b, fx\\c;", kOpRndTexture, {F(2.0f), I(3), I(0), I(1), I(2)}},
        {"LightTexture;", kOpLightTexture, {}},
        {"TextureBlend = INV_SUBTRACT;", kOpTextureBlend, {I(27)}},
        {"SrcBlend = SRC_ALPHA;", kOpSrcBlend, {I(5)}},
        {"DestBlend = INVSRC_ALPHA;", kOpDestBlend, {I(6)}},
        {"SetDiffuse = 255.000, 128.000, 0.000, 64.000;", kOpSetDiffuse, {I(255), I(128), I(0), I(64)}},
        {"WaveDiffuse = 0.5, 2, 0.25, DIFFUSE_RGB;", kOpWaveDiffuse, {F(0.5f), F(2.0f), F(0.25f), I(4)}},
        {"SinDiffuse = 0, 2, 0, 3.14, DIFFUSE_A;", kOpSinDiffuse, {F(0), F(2), F(0), F(3.14f), I(3)}},
        {"MultiWaveDiffuse = 0, 1, 2, 3, 4, 1, 0, DIFFUSE_RGBA;", kOpMultiWaveDiffuse,
         {F(0), F(1), F(2), F(3), F(4), F(1), F(0), I(5)}},
        {"RandDiffuse = 0.2, 0.8, 0.1, DIFFUSE_G;", kOpRandDiffuse, {F(0.2f), F(0.8f), F(0.1f), I(1)}},
        {"ScaleUV = 2.000, 0.500;", kOpScaleUV, {F(2.0f), F(0.5f)}},
        {"ShiftUV = -0.25, 1;", kOpShiftUV, {F(-0.25f), F(1.0f)}},
        {"ShakeUV = 1, 0.5, USE_V;", kOpShakeUV, {F(1.0f), F(0.5f), I(1)}},
        {"ScrollUV = 0.1, 0.2;", kOpScrollUV, {F(0.1f), F(0.2f)}},
        {"RotateUV = 0.5, 0.5, 90;", kOpRotateUV, {F(0.5f), F(0.5f), F(90.0f)}},
        {"StretchSinUV = 0.5, 0.5, 0.1, 1, 6.28, USE_UV;", kOpStretchSinUV,
         {F(0.5f), F(0.5f), F(0.1f), F(1.0f), F(6.28f), I(2)}},
        {"ScaleUV = ;", kOpScaleUV, {F(0.0f)}},
    };
    for (const Case& c : cases) {
        // Handles are counted from the size of this list, so clearing it makes each case start at
        // 0 again.
        requested.clear();
        TextScript script = Load(MaterialFileText({"#Stage01", c.line}));
        // ParseStageOp works on the current line, so the script has to be moved into the section
        // and onto its first line beforehand.
        ASSERT_TRUE(script.NextSection());
        ASSERT_TRUE(script.NextLine());
        MaterialStageOp op;
        ASSERT_TRUE(ParseStageOp(script, Context(), op)) << c.line;
        EXPECT_EQ(op.type, c.type) << c.line;
        ExpectWords(op, c.words, c.line);
    }
}

TEST_F(MaterialParserTest, CommandNamesAreMatchedExactly)
{
    std::vector<MaterialStage> stages = ParseStages({
        "#Procedural Shader", "#Stage01",
        "\tselecttexture = fx\\lava;",
        "\tSelectTexture  = fx\\lava;",
        "\tFrobnicate = 1;",
        "\tScaleUV = 1, 1;",
    });
    ASSERT_EQ(stages.size(), 1u);
    // Only a lower bound, because the blend operations the stage lacks are appended after the two
    // read from the file.
    ASSERT_GE(stages[0].size(), 2u);
    EXPECT_EQ(stages[0][0].type, kOpSelectTexture) << "blanks before '=' are cut";
    EXPECT_EQ(stages[0][1].type, kOpScaleUV);
    // The lower-case command was skipped as a whole: its map was not loaded either.
    EXPECT_EQ(requested, std::vector<std::string>{"fx\\lava"});
}

TEST_F(MaterialParserTest, SampleShaderKeepsFileOrderAndLoadsStageTextures)
{
    TextScript script = Load(SampleProceduralMaterial());
    std::vector<MaterialStage> stages = ParseProceduralShader(script, Context());
    ASSERT_EQ(stages.size(), 2u);
    std::vector<std::uint32_t> types;
    for (const MaterialStage& stage : stages)
        for (const MaterialStageOp& op : stage)
            types.push_back(op.type);
    // Both stages bring their own three blend operations (4, 5, 6), so nothing is appended and the
    // list is exactly the file's order.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{0, 4, 5, 6, 15, 1, 4, 5, 6, 8}));
    EXPECT_EQ(requested, (std::vector<std::string>{"fx\\lava", "fx\\glow1", "fx\\glow2", "fx\\glow3"}));
    const MaterialStageOp& anim = stages[1][0];
    EXPECT_EQ(anim.frameCount, 3u);
    // The first stage's map took handle 0, so the three frames hold 1, 2 and 3.
    ExpectWords(anim, {F(0.5f), I(1), I(2), I(3)}, "AnimTexture");
    // A script without mistakes must not even create the log.
    EXPECT_FALSE(std::filesystem::exists("missing_files.log"));
}

TEST_F(MaterialParserTest, AnimTextureCountsFramesWhateverTheirHandles)
{
    std::vector<MaterialStage> stages = ParseStages({
        "#Procedural Shader", "#Stage01",
        "AnimTexture = 0.25, fx\\first, missing\\gone, fx\\third;",
    });
    ASSERT_EQ(stages.size(), 1u);
    const MaterialStageOp& anim = stages[0][0];
    EXPECT_EQ(anim.frameCount, 3u) << "handle 0 and a failed load (-1) are frames too";
    // The failed middle frame keeps its place as -1, and the third map gets handle 1, since the
    // loader counts only successes.
    ExpectWords(anim, {F(0.25f), I(0), I(-1), I(1)}, "AnimTexture");
}

TEST_F(MaterialParserTest, ValuesBeyondAnOperationsWordsAreDroppedWithALogLine)
{
    std::string fifteen = "AnimTexture = 1";
    std::string sixteenRnd = "RndTexture = 1";
    // One script with six operations, each given more values than it can keep. The handles run on
    // from one to the next, so every dropped map would shift those after it.
    for (int i = 0; i < 16; ++i) {
        if (i < 15)
            fifteen += ", fx\\f" + std::to_string(i);
        sixteenRnd += ", fx\\r" + std::to_string(i);
    }
    std::vector<MaterialStage> stages = ParseStages({
        "#Procedural Shader", "#Stage01",
        fifteen,
        sixteenRnd,
        "ScaleUV = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18;",
        "WaveDiffuse = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, DIFFUSE_B;",
        "SetDiffuse = 1, 2, 3, 4, 5;",
        "SelectTexture = fx\\one, fx\\two;",
    });
    ASSERT_EQ(stages.size(), 1u);
    const MaterialStage& ops = stages[0];
    ASSERT_GE(ops.size(), 6u);

    // An operation has 16 words. Here one holds the time and the last two the frame timer and
    // number, which leaves words 2 to 14: 13 frames with handles 0 to 12.
    EXPECT_EQ(ops[0].frameCount, 13u);
    EXPECT_EQ(ops[0].Int(14), 12);
    EXPECT_EQ(ops[0].Word(15), 0u) << "the frame timer starts at 0";
    EXPECT_EQ(ops[0].Word(16), 0u) << "the frame number starts at 0";

    // Time and count take two words, so 14 of the 16 maps fit. Their handles follow the 13 above:
    // 13 to 26.
    EXPECT_EQ(ops[1].Int(2), 14);
    EXPECT_EQ(ops[1].Int(3), 13);
    EXPECT_EQ(ops[1].Int(16), 26);

    EXPECT_EQ(ops[2].Float(16), 16.0f);

    // The 17 floats are cut to 15 so that the channel still has word 16. Dropping from the end
    // instead would lose the channel.
    EXPECT_EQ(ops[3].Float(15), 15.0f);
    EXPECT_EQ(ops[3].Int(16), 2) << "the channel stays the last value, after the floats kept";

    ExpectWords(ops[4], {I(1), I(2), I(3), I(4)}, "SetDiffuse");
    ExpectWords(ops[5], {I(27)}, "SelectTexture");
    // 13 frames, 14 random maps and one selected map make 28.
    EXPECT_EQ(requested.size(), 28u) << "dropped map names load nothing";

    std::string log = MissingLog();
    for (const char* command : {"AnimTexture", "RndTexture", "ScaleUV", "WaveDiffuse", "SetDiffuse", "SelectTexture"})
        EXPECT_NE(log.find(std::string(command) + ", the rest ignored) -> test.mtl"), std::string::npos) << command;
}

TEST_F(MaterialParserTest, UnknownNameSkipsTheOperation)
{
    std::vector<MaterialStage> stages = ParseStages({
        "#Procedural Shader", "#Stage01",
        "TextureBlend = ADD;",
        "SrcBlend = one;",
        "DestBlend = ZERO;",
        "WaveDiffuse = 0.5, 1, DIFFUSE_X;",
        "ShakeUV;",
    });
    ASSERT_EQ(stages.size(), 1u);
    const MaterialStage& ops = stages[0];
    // Of the five lines only TextureBlend and DestBlend are valid; the third operation is the
    // appended SrcBlend. A rejected blend line thus counts as missing and gets the default.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].type, kOpTextureBlend);
    EXPECT_EQ(ops[1].type, kOpDestBlend);
    EXPECT_EQ(ops[2].type, kOpSrcBlend) << "the missing SrcBlend is added as ONE";
    EXPECT_EQ(ops[2].Int(1), 2);
    std::string log = MissingLog();
    EXPECT_NE(log.find("Wrong material (unknown name \"one\" in SrcBlend) -> test.mtl"), std::string::npos) << log;
    EXPECT_NE(log.find("\"DIFFUSE_X\" in WaveDiffuse"), std::string::npos) << log;
    // A command without any value is reported with an empty name.
    EXPECT_NE(log.find("\"\" in ShakeUV"), std::string::npos) << log;
}

TEST_F(MaterialParserTest, StageWithoutBlendOperationsGetsTheDefaults)
{
    std::vector<MaterialStage> stages = ParseStages({
        "#Procedural Shader",
        "#Stage01",
        "}",
        "#Stage02",
        "SrcBlend = SRC_ALPHA;",
    });
    ASSERT_EQ(stages.size(), 2u);
    ASSERT_EQ(stages[0].size(), 3u) << "an empty stage";
    // The defaults are appended in a fixed order: TextureBlend, SrcBlend, DestBlend. The closing
    // brace in the stage gives no operation.
    ExpectWords(stages[0][0], {I(4)}, "TextureBlend MODULATE");
    ExpectWords(stages[0][1], {I(2)}, "SrcBlend ONE");
    ExpectWords(stages[0][2], {I(1)}, "DestBlend ZERO");
    EXPECT_EQ(stages[0][0].type, kOpTextureBlend);
    EXPECT_EQ(stages[0][1].type, kOpSrcBlend);
    EXPECT_EQ(stages[0][2].type, kOpDestBlend);

    ASSERT_EQ(stages[1].size(), 3u);
    // The given SrcBlend stays first, and only the two missing operations follow it.
    EXPECT_EQ(stages[1][0].Int(1), 5) << "a given operation is kept";
    EXPECT_EQ(stages[1][1].type, kOpTextureBlend);
    EXPECT_EQ(stages[1][2].type, kOpDestBlend);
}

TEST_F(MaterialParserTest, ReadStagesHoldOnlyTheOperationsTheFileGives)
{
    TextScript script = Load(MaterialFileText({"#Procedural Shader", "#Stage01", "}", "#Stage02",
                                               "SrcBlend = SRC_ALPHA;", "DestBlend = one;"}));
    // This step leaves the defaults out, so a caller can still tell which operations the file
    // really gives; AddMissingBlendOps adds them later.
    std::vector<MaterialStage> stages = ReadProceduralStages(script, Context());
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_TRUE(stages[0].empty());
    ASSERT_EQ(stages[1].size(), 1u) << "the misspelt DestBlend is not there";
    EXPECT_EQ(stages[1][0].type, kOpSrcBlend);
    AddMissingBlendOps(stages[1]);
    ASSERT_EQ(stages[1].size(), 3u);
    EXPECT_EQ(stages[1][2].type, kOpDestBlend);
    EXPECT_EQ(stages[1][2].Int(1), 1);
}

TEST_F(MaterialParserTest, AtMostEightStagesOfAtMost64Operations)
{
    // Ten stages, the first with 3 + 70 = 73 operations. Its blend operations come first, so none
    // is missing when the rest is cut.
    std::vector<std::string> lines = {"#Procedural Shader"};
    for (int stage = 0; stage < 10; ++stage) {
        lines.push_back("#Stage" + std::to_string(stage));
        if (stage == 0) {
            lines.push_back("TextureBlend = ADD;");
            lines.push_back("SrcBlend = ONE;");
            lines.push_back("DestBlend = ONE;");
            for (int i = 0; i < 70; ++i)
                lines.push_back("ShiftUV = " + std::to_string(i) + ", 0;");
        }
    }
    // ParseStages takes an initializer list, so lines built at run time are joined here.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    TextScript script = Load(text);
    std::vector<MaterialStage> stages = ParseProceduralShader(script, Context());
    ASSERT_EQ(stages.size(), 8u);
    ASSERT_EQ(stages[0].size(), 64u);
    // Index 63 is the 61st ShiftUV after the three blend operations, and the values count from 0,
    // hence 60.
    EXPECT_EQ(stages[0][63].Float(1), 60.0f);
    // The script must stay on the eighth section, where a caller can go on reading.
    EXPECT_STREQ(script.GetSectionName(), "Stage7") << "the sections after the eighth stage are not read";
    EXPECT_NE(MissingLog().find("Wrong material (more than 64 operations in stage 0, the rest ignored) -> test.mtl"),
              std::string::npos);
}

TEST_F(MaterialParserTest, WithoutShaderSectionTheFollowingSectionsAreStages)
{
    TextScript script = Load(MaterialFileText({
        "#Basic Material Properties",
        "DIFFUSE_MAP = PROCEDURAL_SHADER;",
        "#Stage01",
        "ScaleUV = 3, 3;",
    }));
    // Moves the script to the section before the stage. The parser finds no shader heading after
    // it and takes #Stage01 as the first stage.
    ASSERT_TRUE(script.FindSection("Basic Material Properties"));
    std::vector<MaterialStage> stages = ParseProceduralShader(script, Context());
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0][0].type, kOpScaleUV);
}

TEST_F(MaterialParserTest, TerrainLayers)
{
    TextScript script = Load(SampleTerrainMaterial());
    std::vector<TerrainLayer> layers = ParseLayeredTerrain(script, Context());
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].maskTexture, 0);
    EXPECT_EQ(layers[0].texture, 1);
    EXPECT_EQ(layers[0].scaleU, 4.0f);
    EXPECT_EQ(layers[0].scaleV, 8.0f);
    // A layer without a mask gets -1, and without a scale 1 in both directions. Its texture still
    // takes the next handle, 2.
    EXPECT_EQ(layers[1].maskTexture, -1);
    EXPECT_EQ(layers[1].texture, 2);
    EXPECT_EQ(layers[1].scaleU, 1.0f);
    EXPECT_EQ(layers[1].scaleV, 1.0f);
    EXPECT_EQ(requested, (std::vector<std::string>{"terrain\\mask1", "terrain\\grass", "terrain\\rock"}));
}

TEST_F(MaterialParserTest, TerrainKeysIgnoreCaseAndAtMostEightLayersAreRead)
{
    std::string text = "#Layered Terrain\r\n";
    // The keys are written in unusual case, and Other is an unknown key that must be passed over
    // without ending the layer.
    for (int i = 0; i < 10; ++i)
        text += "#Layer" + std::to_string(i) + "\r\n\tmask = t\\m" + std::to_string(i) + ";\r\n\tSCALEUV = 2;\r\n\tOther = 1;\r\n";
    TextScript script = Load(text);
    std::vector<TerrainLayer> layers = ParseLayeredTerrain(script, Context());
    ASSERT_EQ(layers.size(), 8u);
    EXPECT_EQ(layers[7].maskTexture, 7);
    EXPECT_EQ(layers[7].texture, -1);
    EXPECT_EQ(layers[7].scaleU, 2.0f);
    EXPECT_EQ(layers[7].scaleV, 1.0f) << "a missing second value keeps the default";
    // One mask for each of the eight layers: the two layers beyond the limit load nothing.
    EXPECT_EQ(requested.size(), 8u);
}

TEST_F(MaterialParserTest, StageNumbersIgnoreACommaDecimalLocale)
{
    TextScript script = Load(MaterialFileText({"#Procedural Shader", "#Stage01", "RotateUV = 0.5, 0.25, 90.75;"}));
    // Set after loading and before parsing, since the numbers are converted in the parser.
    // Conversion by the locale would stop at the point and read 90.75 as 90.
    CommaDecimalLocale locale;
    // Without such a locale the test would prove nothing, so it is skipped and not passed.
    if (!locale.Active())
        GTEST_SKIP() << "no comma-decimal locale could be made";
    std::vector<MaterialStage> stages = ParseProceduralShader(script, Context());
    ASSERT_EQ(stages.size(), 1u);
    ExpectWords(stages[0][0], {F(0.5f), F(0.25f), F(90.75f)}, "RotateUV");
}

} // namespace
