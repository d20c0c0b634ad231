/*
 * Checks that material text and the editor's MaterialRecord convert into each other without loss.
 * Read parses a text as the runtime does and builds a record from the result, and
 * WriteMaterialText turns a record back into text or refuses an invalid shader. Golden tests
 * compare the written text exactly, while the round-trip tests read, write, read and write again,
 * expecting the second text to equal the first and the runtime parser to see the same material in
 * both. Shader operations are looked up by name in tables reached through g_editorCore, so these
 * must be loaded before a test body runs.
 */
#include "editor/app/EditorCore.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/ShaderFunctions.h"
#include "foundation/TextScript.h"
#include "platform/win32/StringCompare.h"
#include "testing/CommaDecimalLocale.h"
#include "testing/MaterialFixture.h"
#include "testing/MaterialRoundTrip.h"
#include "testing/TempDir.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fills the function and enum tables that Row, the reader and the writer work against. The path is
// joined from adjacent literals, so EDITOR_RESOURCE_DIR must expand to a string literal.
void LoadCheckedInFunctions()
{
    TextScript script(EDITOR_RESOURCE_DIR "/dravolinth.dfo");
    // A failed ASSERT returns from this helper only, but googletest skips the test body after a
    // fatal failure in SetUp, so no test runs on unloaded tables.
    ASSERT_TRUE(script.IsLoaded());
    ReadShaderFunctions(script, g_editorCore.shaderFunctionCount, g_editorCore.shaderEnumCount);
}

// Takes two passes over the same text: the runtime parse yields the properties and the procedural
// flag, then ReadMaterialText uses both to fill a fresh record. Nothing is validated here; a
// record with an incomplete shader is returned as well.
std::unique_ptr<MaterialRecord> Read(std::string_view text)
{
    const RuntimeMaterialParse runtime = ParseMaterialAsRuntime(text);
    auto record = std::make_unique<MaterialRecord>();
    ReadMaterialText(text, runtime.properties, runtime.procedural, *record);
    return record;
}

// SetUp runs before each test body, which Op needs because it resolves names to table rows at the
// moment it is called.
class MaterialTextTest : public ::testing::Test {
protected:
    void SetUp() override { LoadCheckedInFunctions(); }
    TempDir dir;
};

// Row numbers follow the loaded function file; the reading test below expects TextureBlend at 0
// and SrcBlend at 1.
int Row(const char* name)
{
    return FindShaderFunction(name, g_editorCore.shaderFunctionCount);
}

// Builds an operation as the record stores it: a table row, the numbers, and the index of the enum
// value, with -1 for none. Op("WaveDiffuse", {1, 0.25f, 0, 0, 2}, 4) gets parameterCount 5 and is
// written as those five numbers followed by DIFFUSE_RGB.
ShaderOperation Op(const char* function, std::initializer_list<float> parameters, int choice = -1)
{
    ShaderOperation op;
    op.function = Row(function);
    // parameterCount serves as write index and final count at once, so it has to start at zero in
    // a new ShaderOperation.
    for (float p : parameters)
        op.parameters[op.parameterCount++] = p;
    op.choice = choice;
    return op;
}

// A valid one-stage shader: a light texture and the three blend rows.
void MakeProcedural(MaterialRecord& record)
{
    record.procedural = 1;
    record.stageCount = 1;
    ShaderStage& stage = record.stages[0];
    // Choices 2, 1 and 0 come out as MODULATE, ONE and ZERO in the golden text. The texture count
    // is left at zero, which the writer expresses as LightTexture.
    stage.operations[0] = Op("TextureBlend", {}, 2);
    stage.operations[1] = Op("SrcBlend", {}, 1);
    stage.operations[2] = Op("DestBlend", {}, 0);
    stage.operationCount = 3;
}

} // namespace

TEST_F(MaterialTextTest, GoldenOfARecordWithoutShader)
{
    MaterialRecord record;
    // Mixed case on purpose: the golden text expects the name in lower case.
    record.maps[kMapDiffuse].name = "Walls\\Brick";
    record.maps[kMapBump].name = "common\\default_bump";
    record.maps[kMapGloss].name = "common\\default_gloss";
    record.maps[kMapReflection].name = "common\\default_reflection";
    record.selfIllumination[0] = 100;
    record.selfIllumination[1] = 50;
    record.ambientIntensity = 0.5f;
    record.lightIllumination = 1;
    record.bumpScale = 1;
    // 0.125 is exact in binary and lies halfway between 0.12 and 0.13, so the expected 0.12 also
    // pins how a tie is rounded to two decimals.
    record.specularIntensity = 0.125f;
    record.specularPower = 5;
    record.reflectionIntensity = 0.25f;
    record.forcedTextureDetail = 2.0f;
    // Holds the lines up to LIGHT_REFLECTION, which stay the same for the optional-keyword cases
    // below. The two blanks after SPECULAR_INTENSITY belong to the expected format.
    const std::string head = MaterialFileText({
        "#Basic Material Properties",
        "{",
        "\tAMBIENT_INTENSITY = 0.50;",
        "\tSELF_ILLUMINATION = 100, 50, 0;",
        "\tLIGHT_ILLUMINATION = TRUE;",
        "\tDIFFUSE_MAP = walls\\brick;",
        "\tBUMP_MAP = common\\default_bump;",
        "\tBUMP_SCALE = 1.00;",
        "\tSPECULAR_INTENSITY  = 0.12;",
        "\tSPECULAR_POWER = 5.00;",
        "\tGLOSS_MAP = common\\default_gloss;",
        "\tREFLECTION_MAP = common\\default_reflection;",
        "\tREFLECTION_INTENSITY = 0.25;",
        "\tLIGHT_REFLECTION = FALSE;",
    });
    EXPECT_EQ(WriteMaterialText(record), head + MaterialFileText({"\tFORCE_TEXTURE_DETAIL = 2;", "}", "", ""}));
    // Writing changes the record: names are lowered in place, so this check has to follow the
    // WriteMaterialText call.
    EXPECT_EQ(record.maps[kMapDiffuse].name, "walls\\brick") << "the record keeps the lower-case name";

    // Describes settings that are written only when set. The tail is an initializer_list, whose
    // strings live as long as the cases array it is initialized in; copying a Case elsewhere would
    // not copy them.
    struct Case {
        int clamp, noMipmaps;
        float detail;
        const char* type;
        std::initializer_list<std::string_view> tail;
    };
    // A detail of 0 and one of -1 both leave out FORCE_TEXTURE_DETAIL, and an empty type leaves
    // out MATERIAL_TYPE. The last case sets all four to pin their order.
    const Case cases[] = {
        {0, 0, 0.0f, "", {"}", "", ""}},
        {1, 0, -1.0f, "", {"\tCLAMP_DIFFUSE_MAP = TRUE;", "}", "", ""}},
        {0, 1, 0.0f, "metal", {"\tNO_MIPMAPS = TRUE;", "\tMATERIAL_TYPE = metal;", "}", "", ""}},
        {1, 1, 3.0f, "wood",
         {"\tCLAMP_DIFFUSE_MAP = TRUE;", "\tNO_MIPMAPS = TRUE;", "\tFORCE_TEXTURE_DETAIL = 3;", "\tMATERIAL_TYPE = wood;",
          "}", "", ""}},
    };
    // One record is reused, so each round must assign all four fields; otherwise a setting from
    // the previous case would show up in the next text.
    for (const Case& c : cases) {
        record.clampDiffuseMap = c.clamp;
        record.noMipmaps = c.noMipmaps;
        record.forcedTextureDetail = c.detail;
        record.materialType = c.type;
        EXPECT_EQ(WriteMaterialText(record), head + MaterialFileText(c.tail)) << c.type << c.detail;
    }
}

TEST_F(MaterialTextTest, GoldenOfAProceduralRecord)
{
    MaterialRecord record;
    // The diffuse name set here must not appear in the result, because a procedural record writes
    // PROCEDURAL_SHADER in its place. The other three maps are written by name.
    for (TextureEntry& map : record.maps)
        map.name = "common\\default_bump";
    MakeProcedural(record);
    record.stageCount = 3;
    // The copies carry the three blend rows, so the added stages are valid before their textures
    // and extra operations are set.
    record.stages[1] = record.stages[0];
    record.stages[2] = record.stages[0];
    ShaderStage& anim = record.stages[1];
    // The texture count picks the keyword: 0 gives LightTexture, 1 gives SelectTexture and 3 gives
    // AnimTexture, which puts the interval before the names.
    anim.textureCount = 3;
    anim.animationInterval = 0.5f;
    anim.textures[0].name = "A";
    anim.textures[1].name = "b";
    anim.textures[2].name = "c";
    // Appends behind the blend rows, at index 3, and raises the count to 4. Operation numbers are
    // written with three decimals, the basic properties with two, so 0.25 becomes 0.250 here.
    anim.operations[anim.operationCount++] = Op("ScrollUV", {1, 0.25f});
    ShaderStage& select = record.stages[2];
    select.textureCount = 1;
    select.textures[0].name = "fx\\Lava";
    select.operations[select.operationCount++] = Op("WaveDiffuse", {1, 0.25f, 0, 0, 2}, 4);

    const std::optional<std::string> text = WriteMaterialText(record);
    // Must be fatal, since the optional is dereferenced below.
    ASSERT_TRUE(text);
    // The closing brace is added outside MaterialFileText because the written shader section ends
    // without a line break.
    const std::string expected = MaterialFileText({
        "#Basic Material Properties",
        "{",
        "\tAMBIENT_INTENSITY = 0.00;",
        "\tSELF_ILLUMINATION = 0, 0, 0;",
        "\tLIGHT_ILLUMINATION = FALSE;",
        "\tDIFFUSE_MAP = PROCEDURAL_SHADER;",
        "\tBUMP_MAP = common\\default_bump;",
        "\tBUMP_SCALE = 0.00;",
        "\tSPECULAR_INTENSITY  = 0.00;",
        "\tSPECULAR_POWER = 0.00;",
        "\tGLOSS_MAP = common\\default_bump;",
        "\tREFLECTION_MAP = common\\default_bump;",
        "\tREFLECTION_INTENSITY = 0.00;",
        "\tLIGHT_REFLECTION = FALSE;",
        "}",
        "",
        "",
        "#Procedural Shader",
        "{",
        "\t#Stage01",
        "\t{",
        "\t\tLightTexture;",
        "\t\tTextureBlend = MODULATE;",
        "\t\tSrcBlend = ONE;",
        "\t\tDestBlend = ZERO;",
        "\t}",
        "\t#Stage02",
        "\t{",
        "\t\tAnimTexture = 0.500, a, b, c;",
        "\t\tTextureBlend = MODULATE;",
        "\t\tSrcBlend = ONE;",
        "\t\tDestBlend = ZERO;",
        "\t\tScrollUV = 1.000, 0.250;",
        "\t}",
        "\t#Stage03",
        "\t{",
        "\t\tSelectTexture = fx\\lava;",
        "\t\tTextureBlend = MODULATE;",
        "\t\tSrcBlend = ONE;",
        "\t\tDestBlend = ZERO;",
        "\t\tWaveDiffuse = 1.000, 0.250, 0.000, 0.000, 2.000, DIFFUSE_RGB;",
        "\t}",
    }) + "}";
    EXPECT_EQ(*text, expected);
    EXPECT_EQ(anim.textures[0].name, "a");
}

// Covers the text made without a record. It differs from a written record in its ambient intensity
// of 1.00 and in having no blank lines after the brace; a null name falls back to
// common\default_bump.
TEST_F(MaterialTextTest, GoldenOfTheDefaultMaterial)
{
    // Head and tail enclose the DIFFUSE_MAP line, the one line that depends on the argument.
    const std::string tail = MaterialFileText({
        "\tBUMP_MAP = common\\default_bump;",
        "\tBUMP_SCALE = 0.00;",
        "\tSPECULAR_INTENSITY  = 0.00;",
        "\tSPECULAR_POWER = 0.00;",
        "\tGLOSS_MAP = common\\default_gloss;",
        "\tREFLECTION_MAP = common\\default_reflection;",
        "\tREFLECTION_INTENSITY = 0.00;",
        "\tLIGHT_REFLECTION = FALSE;",
        "}",
    });
    const std::string head = MaterialFileText({
        "#Basic Material Properties",
        "{",
        "\tAMBIENT_INTENSITY = 1.00;",
        "\tSELF_ILLUMINATION = 0, 0, 0;",
        "\tLIGHT_ILLUMINATION = FALSE;",
    });
    EXPECT_EQ(DefaultMaterialText(nullptr), head + MaterialFileText({"\tDIFFUSE_MAP = common\\default_bump;"}) + tail);
    EXPECT_EQ(DefaultMaterialText("walls\\brick"), head + MaterialFileText({"\tDIFFUSE_MAP = walls\\brick;"}) + tail);
}

TEST_F(MaterialTextTest, InvalidShadersAreNotWritten)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil)(MaterialRecord&);
    };
    const Case cases[] = {
        {"no stages", [](MaterialRecord& r) { r.stageCount = 0; }},
        {"no function 2", [](MaterialRecord& r) { r.stages[0].operationCount = 2; }},
        {"empty texture name",
         [](MaterialRecord& r) {
             r.stages[0].textureCount = 1;
             r.stages[0].textures[0].name.clear();
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a new record that is first shown to be valid, so the later refusal
        // can come only from the one change made by spoil.
        MaterialRecord record;
        MakeProcedural(record);
        ASSERT_TRUE(IsShaderValid(record));
        c.spoil(record);
        EXPECT_FALSE(IsShaderValid(record)) << c.what;
        EXPECT_FALSE(WriteMaterialText(record)) << c.what;
    }
}

TEST_F(MaterialTextTest, ReadingValuesMapsAndStages)
{
    // Collects irregular input: a repeated key whose later line wins, map values that are a lone
    // backslash or empty, no BUMP_MAP at all, an unknown enum value, a texture line without a name
    // and an empty stage.
    const std::string text = MaterialFileText({
        "#Basic Material Properties",
        "{",
        "\tSELF_ILLUMINATION = 100, 50, 0;",
        "\tDIFFUSE_MAP = PROCEDURAL_SHADER;",
        "\tGLOSS_MAP = \\;",
        "\tREFLECTION_MAP = ;",
        "\tSPECULAR_POWER = 5;",
        "\tSELF_ILLUMINATION = 300, 50, 0;",
        "}",
        "#Procedural Shader",
        "{",
        "\t#Stage01",
        "\t{",
        "\t\tAnimTexture = 0.25, a, b, c;",
        "\t\tTextureBlend = MODULATE;",
        "\t\ttextureblend = ADD;",
        "\t\tSrcBlend = NOT_A_FACTOR;",
        "\t}",
        "\t#Stage02",
        "\t{",
        "\t\tSelectTexture;",
        "\t}",
        "\t#Stage03",
        "\t{",
        "\t}",
        "}",
    });
    const auto record = Read(text);
    // The second SELF_ILLUMINATION line gives 300, which would wrap to 44 if it were cut to a byte
    // without clamping.
    EXPECT_EQ(record->selfIllumination[0], 255) << "clamped before it becomes a byte";
    EXPECT_EQ(record->selfIllumination[1], 50);
    EXPECT_EQ(record->specularPower, 5.0f) << "as written, not snapped";
    EXPECT_EQ(record->procedural, 1);
    // In map order: diffuse, bump, gloss, reflection. Each falls back for a different reason:
    // PROCEDURAL_SHADER as the value, no line, a lone backslash, and an empty value.
    const char* defaults[] = {"common\\default_bump", "common\\default_bump", "common\\default_gloss",
                              "common\\default_reflection"};
    for (int k = 0; k < kMapCount; ++k) {
        EXPECT_EQ(record->maps[k].name, defaults[k]) << k;
        EXPECT_EQ(record->maps[k].flags, kTextureNeedsRefresh) << k;
    }
    // Fatal, because the checks below index three stages.
    ASSERT_EQ(record->stageCount, 3);
    const ShaderStage& first = record->stages[0];
    EXPECT_EQ(first.textureCount, 3);
    EXPECT_FLOAT_EQ(first.animationInterval, 0.25f);
    EXPECT_EQ(first.textures[2].name, "c");
    ASSERT_EQ(first.operationCount, 2) << "the lower-case keyword is no function";
    EXPECT_EQ(first.operations[0].function, 0);
    EXPECT_EQ(first.operations[0].choice, 2);
    EXPECT_EQ(first.operations[1].function, 1);
    // An enum value that matches nothing gets choice -1 and keeps its spelling in choiceText, so
    // the text is not lost.
    EXPECT_EQ(first.operations[1].choice, -1);
    EXPECT_EQ(first.operations[1].choiceText, "NOT_A_FACTOR");
    // SelectTexture without a value still counts as one texture, with an empty name, whereas the
    // empty third stage has none.
    EXPECT_EQ(record->stages[1].textureCount, 1);
    EXPECT_EQ(record->stages[1].textures[0].name, "");
    EXPECT_EQ(record->stages[2].operationCount, 0);
    EXPECT_EQ(record->stages[2].textureCount, 0);
}

TEST_F(MaterialTextTest, MapNamesOfAPlainMaterial)
{
    const auto record = Read(MaterialFileText({"#Basic Material Properties", "{", "\tDIFFUSE_MAP = Walls\\Brick;",
                                               "\tBUMP_MAP = w\\b_n;", "}"}));
    EXPECT_EQ(record->procedural, 0);
    // Reading keeps the case as written; names are lowered only on writing.
    EXPECT_EQ(record->maps[kMapDiffuse].name, "Walls\\Brick");
    EXPECT_EQ(record->maps[kMapBump].name, "w\\b_n");
    EXPECT_EQ(record->maps[kMapGloss].name, "common\\default_gloss");
    EXPECT_EQ(record->stageCount, 0);
    // Both the leading materials folder and the extension are dropped, but folders below it stay.
    // A bare file name loses just its extension.
    EXPECT_EQ(ShortMaterialName(".\\materials\\rock\\granite.mtl"), "rock\\granite");
    EXPECT_EQ(ShortMaterialName("granite.mtl"), "granite");
}

namespace {

// Comparing the bits first accepts identical NaNs and infinities, for which the subtraction gives
// NaN and the tolerance test would fail.
bool Near(float a, float b, float tolerance)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || std::fabs(a - b) <= tolerance;
}

// Handles index the name list of their own parse, so the same texture may have different numbers
// in two parses and has to be compared by name. A handle outside the list becomes "-", which lets
// two unused slots match.
std::string MapName(const RuntimeMaterialParse& parse, std::int32_t handle)
{
    return handle >= 0 && handle < static_cast<std::int32_t>(parse.mapNames.size()) ? parse.mapNames[handle] : "-";
}

// Ignores case because the writer lowers names, and keeps an absent name distinct from an empty
// one.
std::string Folded(const std::optional<std::string>& name)
{
    return name ? FoldCase(*name) : "<none>";
}

// The runtime reads the same material from both texts, numbers at the written precision.
void ExpectSameRuntimeMaterial(const RuntimeMaterialParse& a, const RuntimeMaterialParse& b, const char* label)
{
    const MaterialProperties& p = a.properties;
    const MaterialProperties& q = b.properties;
    const float MaterialProperties::*floats[] = {
        &MaterialProperties::ambientIntensity,   &MaterialProperties::specularIntensity,
        &MaterialProperties::reflectionIntensity, &MaterialProperties::bumpScale,
        &MaterialProperties::mirrorIntensity,    &MaterialProperties::detailRange,
        &MaterialProperties::glassShardGravity,  &MaterialProperties::windEffectSpeed,
    };
    // Two written decimals shift a value by at most 0.005, as when 0.125 becomes 0.12; 0.006
    // leaves a little room for float error.
    for (auto field : floats)
        EXPECT_TRUE(Near(p.*field, q.*field, 0.006f)) << label << ": " << p.*field << " / " << q.*field;
    EXPECT_TRUE(Near(p.specularPower, q.specularPower, 0.006f)) << label;
    EXPECT_EQ(p.selfIllumination.argb, q.selfIllumination.argb) << label;
    const bool MaterialProperties::*flags[] = {
        &MaterialProperties::lightIllumination, &MaterialProperties::lightReflection,
        &MaterialProperties::clampDiffuseMap,   &MaterialProperties::noMipmaps,
        &MaterialProperties::noDecals,          &MaterialProperties::glass,
        &MaterialProperties::doubleSided,       &MaterialProperties::transparentSort,
    };
    for (auto field : flags)
        EXPECT_EQ(p.*field, q.*field) << label;
    // The sides are not interchangeable: a comes from the source text and b from the written one.
    // A detail of zero or less is not written, so a source value of -1 must read back as 0.
    EXPECT_EQ(p.textureDetail > 0 ? p.textureDetail : 0, q.textureDetail) << label;
    EXPECT_EQ(p.alphaKeyLimit, q.alphaKeyLimit) << label;
    EXPECT_EQ(Folded(p.detailMap), Folded(q.detailMap)) << label;
    EXPECT_EQ(Folded(p.glassBrokenMap), Folded(q.glassBrokenMap)) << label;
    EXPECT_EQ(a.procedural, b.procedural) << label;
    if (!a.procedural) {
        const std::string diffuse = Folded(p.diffuseMap);
        // An absent, empty or lone-backslash name is replaced by a default when the record is
        // read, so the written text differs from the source by design.
        if (diffuse != "<none>" && diffuse != "" && diffuse != "\\") {
            EXPECT_EQ(diffuse, Folded(q.diffuseMap)) << label;
        }
    }

    // Size mismatches are fatal because the loops index both sides by the size of a.
    ASSERT_EQ(a.stages.size(), b.stages.size()) << label;
    for (std::size_t s = 0; s < a.stages.size(); ++s) {
        ASSERT_EQ(a.stages[s].size(), b.stages[s].size()) << label << " stage " << s;
        for (std::size_t k = 0; k < a.stages[s].size(); ++k) {
            const MaterialStageOp& x = a.stages[s][k];
            const MaterialStageOp& y = b.stages[s][k];
            // The type decides which words are handles, so comparing the words of two different
            // types would mean nothing.
            ASSERT_EQ(x.type, y.type) << label << " stage " << s << " op " << k;
            EXPECT_EQ(x.frameCount, y.frameCount) << label;
            const bool textures = x.type <= kOpRndTexture;
            for (int w = 1; w <= kStageOpWords; ++w) {
                // Words count from 1. A select operation has its handle in word 1, an animation
                // has handles from word 2, and the remaining texture types from word 3; words
                // before these are compared as numbers.
                const bool handle = textures && (x.type == kOpSelectTexture ? w == 1 : w >= (x.type == kOpAnimTexture ? 2 : 3));
                if (handle) {
                    EXPECT_EQ(MapName(a, x.Int(w)), MapName(b, y.Int(w))) << label << " stage " << s << " op " << k;
                } else {
                    // Three written decimals allow an error of 0.0005. The raw word comparison
                    // accepts values that are equal bit for bit.
                    EXPECT_TRUE(Near(x.Float(w), y.Float(w), 0.0006f) || x.Word(w) == y.Word(w))
                        << label << " stage " << s << " op " << k << " word " << w;
                }
            }
        }
    }
    ASSERT_EQ(a.layers.size(), b.layers.size()) << label;
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        EXPECT_EQ(MapName(a, a.layers[i].texture), MapName(b, b.layers[i].texture)) << label;
        EXPECT_EQ(MapName(a, a.layers[i].maskTexture), MapName(b, b.layers[i].maskTexture)) << label;
        EXPECT_EQ(a.layers[i].scaleU, b.layers[i].scaleU) << label;
    }
}

// The keptLines entries are searched as substrings, so a fragment such as f14 will do. With an
// empty list, a case still checks the stable second write and the runtime comparison.
struct RoundTripCase {
    const char* label;
    std::string text;
    std::vector<std::string> keptLines; // lines that must stand in the written text
};

// The same rows and values as in MakeProcedural. They are kept apart from Stage because some cases
// build their stages by hand.
const std::string kBlends = "\t\tTextureBlend = MODULATE;\r\n\t\tSrcBlend = ONE;\r\n\t\tDestBlend = ZERO;\r\n";

// A stage of the lines, made valid by the three blend operations at its end.
std::string Stage(std::initializer_list<std::string_view> lines)
{
    // The heading has no number, which the reader accepts. Callers supply the semicolons; tabs and
    // line ends are added here.
    std::string text = "\t#Stage\r\n\t{\r\n";
    for (std::string_view line : lines)
        text += "\t\t" + std::string(line) + "\r\n";
    return text + kBlends + "\t}\r\n";
}

// Names PROCEDURAL_SHADER as the diffuse map so that the stages are read as the material's shader,
// and ends without a line break as the writer does.
std::string Shader(const std::string& stages)
{
    return MaterialFileText({"#Basic Material Properties", "{", "\tDIFFUSE_MAP = PROCEDURAL_SHADER;", "}",
                             "#Procedural Shader", "{"}) +
           stages + "}";
}

std::vector<RoundTripCase> RoundTripCases()
{
    // CORONA_NO_CLIP is not among the fields compared between the runtime parses, so its keptLines
    // entry is what would reveal its loss.
    std::string everyKeyword = "#Basic Material Properties\r\n{\r\n";
    for (const char* line :
         {"AMBIENT_INTENSITY = 0.3", "SELF_ILLUMINATION = 10, 20, 30", "LIGHT_ILLUMINATION = TRUE",
          "DIFFUSE_MAP = Walls\\Brick", "BUMP_MAP = walls\\brick_n", "BUMP_SCALE = 0.7", "SPECULAR_INTENSITY = 0.9",
          "SPECULAR_POWER = 5", "GLOSS_MAP = walls\\brick_g", "REFLECTION_MAP = sky\\cube", "REFLECTION_INTENSITY = 0.4",
          "LIGHT_REFLECTION = TRUE", "CLAMP_DIFFUSE_MAP = TRUE", "NO_MIPMAPS = TRUE", "NO_DECALS = TRUE",
          "FORCE_TEXTURE_DETAIL = 2", "MATERIAL_TYPE = stone", "MIRROR_INTENSITY = 0.5", "DETAIL_MAP = d\\noise",
          "DETAIL_RANGE = 64", "DOUBLE_SIDED = TRUE", "TRANSPARENT_SORT = FALSE", "ALPHA_KEY_LIMIT = 128", "GLASS = TRUE",
          "GLASS_BROKEN_MAP = fx\\broken", "GLASS_SHARD_GRAVITY = 300", "WIND_EFFECT_SPEED = 2", "CORONA_NO_CLIP = TRUE"})
        everyKeyword += "\t" + std::string(line) + ";\r\n";
    everyKeyword += "}\r\n";

    // Goes into a single stage. SinDiffuse and ShakeUV appear twice to reach further enum values,
    // which also tests a function repeated within one stage.
    std::string everyCommand;
    for (const char* line :
         {"SetDiffuse = 255, 128, 0, 255", "WaveDiffuse = 0.5, 2, 0.25, 0, 1, DIFFUSE_R",
          "SinDiffuse = 0, 1, 2, 0, DIFFUSE_G", "MultiWaveDiffuse = 0, 1, 1, 2, 3, 0, 1, DIFFUSE_B",
          "RandDiffuse = 0, 1, 0.5, DIFFUSE_A", "ScaleUV = 2, 2", "ShiftUV = 0.5, 0.25", "ScrollUV = 0.1, 0",
          "RotateUV = 0.5, 0.5, 1", "ShakeUV = 0.1, 0.1, 0.2, 1, USE_U", "StretchSinUV = 0.9, 1.1, 2, 0, 0.5, USE_UV",
          "SinDiffuse = 0, 1, 2, 0, DIFFUSE_RGBA", "ShakeUV = 0.1, 0.1, 0.2, 1, USE_V"})
        everyCommand += "\t\t" + std::string(line) + ";\r\n";
    std::string everyEnum;
    // The temporary string behind c_str() lives until the end of the full expression, by which
    // time Stage has copied it. Stage then adds its own blend rows, so these stages hold each
    // blend function twice.
    for (const char* op : {"SELECT_TEXTURE", "SELECT_DIFFUSE", "MODULATE2X", "MODULATE4X", "ADD", "ADDSIGNED",
                           "ADDSIGNED2X", "SUBTRACT", "ADDSMOOTH", "INV_SUBTRACT"})
        everyEnum += Stage({"LightTexture;", ("TextureBlend = " + std::string(op) + ";").c_str(), "SrcBlend = SRC_COLOR;",
                            "DestBlend = INVSRC_COLOR;"});
    // All nine factors become SrcBlend rows of one stage, after the usual three, so repeated rows
    // must survive in number and order.
    std::string blends;
    for (const char* b : {"SRC_ALPHA", "INVSRC_ALPHA", "DEST_ALPHA", "INVDEST_ALPHA", "DEST_COLOR", "INVDEST_COLOR",
                          "SRC_ALPHASAT", "BOTHSRC_ALPHA", "BOTHINVSRC_ALPHA"})
        blends += "\t\tSrcBlend = " + std::string(b) + ";\r\n";
    // Textures run from t0 to t8; finding t8 in the result shows that the last stage was not
    // dropped.
    std::string nine;
    for (int i = 0; i < 9; ++i)
        nine += "\t#Stage\r\n\t{\r\n\t\tSelectTexture = t" + std::to_string(i) + ";\r\n" + kBlends + "\t}\r\n";
    // Fifteen names are added, f0 to f14, so the check for f14 proves that frames beyond the
    // thirteenth survive.
    std::string thirteen = "AnimTexture = 0.1";
    for (int i = 0; i < 15; ++i)
        thirteen += ", f" + std::to_string(i);
    // A later case cuts this semicolon off again to append one more name, so it must stay the last
    // character.
    thirteen += ";";
    // 4086 characters, which the record's format would widen past the reader's 4095.
    const std::string longLine = "AnimTexture=0.5," + std::string(4045, 'n') + ",a,b,c,d,e,f,g,h,i,j,k,l;";

    // Lines that do not fit the record exactly, such as FlipUV, lower-case scrolluv, ScaleUV with
    // one value or SrcBlend with two, must come back as written. The NUL case passes explicit
    // lengths, 8 and 7, because a view made from a plain literal would stop at the NUL. A value in
    // parentheses keeps its leading blank and is written in quotes, so ( b) becomes " b".
    return {
        {"textured sample", SampleTexturedMaterial(), {}},
        {"procedural sample", SampleProceduralMaterial(), {"WaveDiffuse = 0.500, 2.000, 0.250, 1.000, 0.000, DIFFUSE_RGB;"}},
        {"terrain sample", SampleTerrainMaterial(), {"#Layer01", "Mask = terrain\\mask1;"}},
        {"every keyword", everyKeyword, {"NO_DECALS = TRUE;", "GLASS_BROKEN_MAP = fx\\broken;", "CORONA_NO_CLIP = TRUE;"}},
        {"every command", Shader("\t#Stage01\r\n\t{\r\n\t\tSelectTexture = fx\\lava;\r\n" + kBlends + everyCommand + "\t}\r\n"), {}},
        {"every enum", Shader(everyEnum), {}},
        {"every blend factor", Shader("\t#Stage01\r\n\t{\r\n\t\tLightTexture;\r\n" + kBlends + blends + "\t}\r\n"), {}},
        {"comments and lower case",
         MaterialFileText({"/ header comment", "#basic material properties", "{", "/ inside", "\tambient_intensity = 0.5;",
                           "\tdiffuse_map = walls\\x;", "\tno_decals = true;", "}", "/ between"}),
         {"/ header comment", "/ inside", "no_decals = true;", "/ between"}},
        {"unknown sections and keywords",
         MaterialFileText({"#Basic Material Properties", "{", "\tSHINY_THING = 3;", "}", "#Notes", "{", "\tauthor = me;", "}"}),
         {"SHINY_THING = 3;", "#Notes", "author = me;"}},
        {"random texture and unknown operation",
         Shader(Stage({"RndTexture = 0.5, a, b;", "SelectTexture = c;", "TextureBlend = ADD;", "SrcBlend = ONE;",
                       "FlipUV = 1;", "DestBlend = ONE;", "scrolluv = 1, 2;"})),
         {"RndTexture = 0.5, a, b;", "FlipUV = 1;", "scrolluv = 1, 2;"}},
        {"two texture lines",
         Shader(Stage({"AnimTexture = 0.5, a, b;", "TextureBlend = ADD;", "SrcBlend = ONE;", "DestBlend = ONE;",
                       "SelectTexture = c;", "LightTexture;"})),
         {"AnimTexture = 0.5, a, b;", "LightTexture;"}},
        {"short animations", Shader(Stage({"AnimTexture = 0.5;", "AnimTexture = 0.5, a;", "TextureBlend = ADD;"})),
         {"AnimTexture = 0.5;", "AnimTexture = 0.5, a;"}},
        {"unmatched enum and extra values",
         Shader(Stage({"SelectTexture = a, b;", "TextureBlend = BLEND;", "SrcBlend = ONE, ZERO;", "DestBlend = ZERO;",
                       "ScrollUV = 1, 2, 3;", "ScaleUV = 1;", "WaveDiffuse = 0.5, 2, 0.25, DIFFUSE_RGB;"})),
         {"SrcBlend = ONE, ZERO;", "ScrollUV = 1, 2, 3;", "ScaleUV = 1;", "WaveDiffuse = 0.5, 2, 0.25, DIFFUSE_RGB;"}},
        {"nine stages", Shader(nine), {"SelectTexture = t8;"}},
        {"thirteen frames", Shader(Stage({thirteen.c_str()}) ), {"f14"}},
        {"a line near the reader's length", Shader(Stage({longLine.c_str(), "TextureBlend = ADD;"})), {longLine}},
        {"white space before a NUL", Shader(Stage({std::string_view("WaveD\r\0x", 8), std::string_view("Odd \0y;", 7)})),
         {"WaveD\r", "Odd "}},
        {"quoted empty names", Shader(Stage({"SelectTexture = \"\", \"\", a;"})), {"SelectTexture = \"\", \"\", a;"}},
        {"a quoted leading blank past the room", Shader(Stage({"SelectTexture = a, ( b);"})),
         {"SelectTexture = a, \" b\";"}},
        {"a quoted leading blank past thirteen frames", Shader(Stage({(thirteen.substr(0, thirteen.size() - 1) + ", ( g);").c_str()})),
         {", \" g\";"}},
        {"no texture line", Shader(Stage({"TextureBlend = ADD;", "SrcBlend = ONE;", "DestBlend = ONE;"})), {}},
        {"no basic section", MaterialFileText({"#Procedural Shader", "{", "\t#Stage01", "\t{", "\t\tSelectTexture = a;", "\t}", "}"}), {}},
        {"stray lines", MaterialFileText({"loose", "#Basic Material Properties", "{", "}", "after;", "#Other", "{", "x;", "}", "y;"}),
         {"loose", "after;", "y;"}},
        {"empty file", "", {}},
    };
}

// The written text may differ from the source in layout and rounding, so the first write is not
// compared with it directly. Instead, the second write must reproduce the first, and the runtime
// must read the same material from the source and the first write.
void ExpectRoundTrip(const RoundTripCase& c)
{
    const auto first = Read(c.text);
    const std::optional<std::string> written = WriteMaterialText(*first);
    // Leaves only this helper, so the caller's loop goes on to the next case.
    ASSERT_TRUE(written) << c.label;
    const auto second = Read(*written);
    const std::optional<std::string> again = WriteMaterialText(*second);
    ASSERT_TRUE(again) << c.label;
    EXPECT_EQ(*again, *written) << c.label;
    for (const std::string& kept : c.keptLines)
        EXPECT_NE(written->find(kept), std::string::npos) << c.label << ": " << kept << "\n" << *written;
    // Source first, written text second, as the texture detail check requires.
    ExpectSameRuntimeMaterial(ParseMaterialAsRuntime(c.text), ParseMaterialAsRuntime(*written), c.label);
}

} // namespace

TEST_F(MaterialTextTest, WrittenTextsReadBackAndKeepWhatTheRecordDoesNotModel)
{
    for (const RoundTripCase& c : RoundTripCases())
        ExpectRoundTrip(c);
}

TEST_F(MaterialTextTest, RoundTripUnderACommaDecimalLocale)
{
    // Under such a locale, C number formatting gives 0,50 for 0.50, and the comma also separates
    // values in this format. The object stays alive for the whole test, while SetUp has already
    // loaded the tables under the previous locale.
    CommaDecimalLocale locale;
    // Inactive when no suitable locale could be set; running on would only repeat the previous
    // test, so the case is reported as skipped.
    if (!locale.Active())
        GTEST_SKIP() << "no comma-decimal locale";
    for (const RoundTripCase& c : RoundTripCases())
        ExpectRoundTrip(c);
}
