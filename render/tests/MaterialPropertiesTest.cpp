/*
 * Writes small material texts to disk, parses them back and compares the resulting
 * MaterialProperties field by field. Parsing tests go through Parse, which joins the file,
 * TextScript and ParseBasicProperties, so what they check is the state right after reading, before
 * a Material adjusts it. One test skips the file and calls ColorFromBytes directly to pin down its
 * arithmetic. Float comparisons are mostly exact, so a change in how numbers are converted or
 * scaled shows up here even when the error is tiny.
 */
#include "render/MaterialProperties.h"

#include "foundation/TextScript.h"
#include "testing/CommaDecimalLocale.h"
#include "testing/MaterialFixture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MaterialPropertiesTest : public ::testing::Test {
protected:
    // The struct starts from its own defaults and ParseBasicProperties overwrites just what the
    // text names, so a field absent from the text shows its default in the returned copy. The file
    // is written before the script opens it, and a second call in one test would reuse the same
    // name.
    MaterialProperties Parse(const std::string& text)
    {
        WriteFileBytes("test.mtl", text);
        TextScript script("test.mtl");
        MaterialProperties properties;
        ParseBasicProperties(script, properties);
        return properties;
    }

    TempDir dir;
};

// AMBIENT_INTENSITY is a valid keyword but stands under another heading. Its 0.5 must not reach
// the field, which stays at 1.0; the optional texts stay without a value, which differs from
// holding an empty string.
TEST_F(MaterialPropertiesTest, DefaultsWithoutTheSection)
{
    MaterialProperties p = Parse(MaterialFileText({"#Other", "AMBIENT_INTENSITY = 0.5;"}));
    EXPECT_EQ(p.ambientIntensity, 1.0f);
    EXPECT_EQ(p.bumpScale, 1.0f);
    EXPECT_EQ(p.specularPower, 1.0f);
    EXPECT_EQ(p.liquidSurfaceNormalBias, 1.0f);
    EXPECT_EQ(p.detailRange, 128.0f);
    EXPECT_TRUE(p.transparentSort);
    EXPECT_EQ(p.glassFragmentMinDiameter, 10.0f);
    EXPECT_EQ(p.glassShardLifetime, 8.0f);
    EXPECT_EQ(p.selfIllumination.argb, 0u);
    EXPECT_FALSE(p.diffuseMap.has_value());
    EXPECT_FALSE(p.materialType.has_value());
    EXPECT_EQ(p.flags, 0u);
}

TEST_F(MaterialPropertiesTest, EveryKeywordReadsItsValue)
{
    MaterialProperties p = Parse(MaterialFileText({
        "#Basic Material Properties",
        "{",
        "\tambient_intensity = 0.50;",
        "\tSELF_ILLUMINATION = 255, 128, 0;",
        "\tLIGHT_ILLUMINATION = TRUE;",
        "\tDIFFUSE_MAP = walls\\brick;",
        "\tBUMP_MAP = walls\\brick_bump;",
        "\tBUMP_SCALE = 2.50;",
        "\tSPECULAR_INTENSITY  = 0.75;",
        "\tGLOSS_MAP = walls\\brick_gloss;",
        "\tSPECULAR_POWER = 5.00;",
        "\tREFLECTION_INTENSITY = 0.25;",
        "\tREFLECTION_MAP = sky\\cube;",
        "\tLIGHT_REFLECTION = Yes;",
        "\tCLAMP_DIFFUSE_MAP = TRUE;",
        "\tNO_MIPMAPS = TRUE;",
        "\tNO_DECALS = on;",
        "\tFORCE_TEXTURE_DETAIL = 2;",
        "\tMATERIAL_TYPE = stone;",
        "\tMIRROR_INTENSITY = 0.3;",
        "\tMIRROR_FRESNEL_TERM = TRUE;",
        "\tMIRROR_DEPTH_FADE = 12.5;",
        "\tLIGHT_MIRROR = TRUE;",
        "\tLIQUID_SURFACE = TRUE;",
        "\tLIQUID_SURFACE_NORMAL_BIAS = 0.8;",
        "\tLIQUID_SURFACE_TENSION = 0.1;",
        "\tLIQUID_SURFACE_DAMPENING = 0.2;",
        "\tLIQUID_SURFACE_SPEED = 7;",
        "\tLIQUID_SURFACE_MOTION = 0.4;",
        "\tVOLUMETRIC_FOG = TRUE;",
        "\tVOLUMETRIC_FOG_RANGE = 300;",
        "\tVOLUMETRIC_FOG_DENSITY = 0.6;",
        "\tVOLUMETRIC_FOG_COLOR = 10, 20, 30;",
        "\tBLINN_REFLECTION = TRUE;",
        "\tDETAIL_TEXTURE = TRUE;",
        "\tDETAIL_MAP = detail\\noise;",
        "\tDETAIL_SCALE = 8;",
        "\tDETAIL_RANGE = 64;",
        "\tDOUBLE_SIDED = TRUE;",
        "\tTRANSPARENT_SORT = FALSE;",
        "\tALPHA_KEY_LIMIT = 128;",
        "\tGLASS = TRUE;",
        "\tGLASS_3D = TRUE;",
        "\tGLASS_FRAGMENT_MIN_DIAMETER = 11;",
        "\tGLASS_MIN_FACE_SIZE = 12;",
        "\tGLASS_FRAGMENT_RATIO = 13;",
        "\tGLASS_FRAGMENT_MIN_SIZE = 14;",
        "\tGLASS_FRAGMENT_DIVIDER = 15;",
        "\tGLASS_FRAGMENT_COUNT = 16;",
        "\tGLASS_FRAGMENT_MIN_TRIANGLE_SIZE = 17;",
        "\tGLASS_SHARD_MIN_SIZE = 18;",
        "\tGLASS_SHARD_GRAVITY = 19;",
        "\tGLASS_SHARD_DAMPENING = 20;",
        "\tGLASS_SHARD_LIFETIME = 21;",
        "\tGLASS_BROKEN_MAP = glass\\broken;",
        "\tWIND_EFFECT = TRUE;",
        "\tWIND_EFFECT_POWER = 1.5;",
        "\tWIND_EFFECT_SPEED = 2.5;",
        "\tFAST_TRANSPARENT_SORT = TRUE;",
        "\tCOLLISION_PRIORITY = TRUE;",
        "\tTRANSPARENT_SORT_OFFSET = -3.5;",
        "\tCORONA_NO_CLIP = TRUE;",
        "\tUNKNOWN_KEYWORD = 99;",
        "}",
    }));
    EXPECT_EQ(p.ambientIntensity, 0.5f) << "keywords ignore case";
    // The expected value repeats the scale factor instead of 1.0f, because 255 * 0.003921569f need
    // not round to exactly one and the comparison is exact.
    EXPECT_EQ(p.selfIllumination.red, 1.0f * 255 * 0.003921569f);
    EXPECT_NEAR(p.selfIllumination.green, 0.502f, 0.001f);
    EXPECT_EQ(p.selfIllumination.blue, 0.0f);
    EXPECT_EQ(p.selfIllumination.alpha, 0.0f);
    // The bytes are packed red, green, blue from bit 16 down: 255, 128, 0 become FF, 80, 00. The
    // top byte stays zero, in step with the alpha of 0 above.
    EXPECT_EQ(p.selfIllumination.argb, 0x00FF8000u);
    EXPECT_TRUE(p.lightIllumination);
    EXPECT_EQ(p.diffuseMap, "walls\\brick");
    EXPECT_EQ(p.bumpMap, "walls\\brick_bump");
    EXPECT_EQ(p.bumpScale, 2.5f);
    EXPECT_EQ(p.specularIntensity, 0.75f);
    EXPECT_EQ(p.glossMap, "walls\\brick_gloss");
    EXPECT_EQ(p.specularPower, 5.0f) << "snapping is the material's, after loading";
    EXPECT_EQ(p.reflectionIntensity, 0.25f);
    EXPECT_EQ(p.reflectionMap, "sky\\cube");
    EXPECT_TRUE(p.lightReflection);
    EXPECT_TRUE(p.clampDiffuseMap);
    EXPECT_TRUE(p.noMipmaps);
    EXPECT_TRUE(p.noDecals);
    EXPECT_EQ(p.textureDetail, 2);
    EXPECT_EQ(p.materialType, "stone");
    EXPECT_EQ(p.mirrorIntensity, 0.3f);
    EXPECT_TRUE(p.mirrorFresnelTerm);
    EXPECT_EQ(p.mirrorDepthFade, 12.5f);
    EXPECT_TRUE(p.lightMirror);
    EXPECT_TRUE(p.liquidSurface);
    EXPECT_EQ(p.liquidSurfaceNormalBias, 0.8f);
    EXPECT_EQ(p.liquidSurfaceTension, 0.1f);
    EXPECT_EQ(p.liquidSurfaceDampening, 0.2f);
    EXPECT_EQ(p.liquidSurfaceSpeed, 7);
    EXPECT_EQ(p.liquidSurfaceMotion, 0.4f);
    EXPECT_TRUE(p.volumetricFog);
    EXPECT_EQ(p.volumetricFogRange, 300.0f);
    EXPECT_EQ(p.volumetricFogDensity, 0.6f);
    EXPECT_EQ(p.volumetricFogColor.argb, 0x000A141Eu);
    EXPECT_EQ(p.volumetricFogColor.blue, 30 * 0.003921569f);
    EXPECT_TRUE(p.blinnReflection);
    EXPECT_TRUE(p.detailTexture);
    EXPECT_EQ(p.detailMap, "detail\\noise");
    // One DETAIL_SCALE line fills both axes with the same number. Fitting them to the proportions
    // of the diffuse map happens later, when a Material loads.
    EXPECT_EQ(p.detailScaleU, 8.0f);
    EXPECT_EQ(p.detailScaleV, 8.0f);
    EXPECT_EQ(p.detailRange, 64.0f);
    EXPECT_TRUE(p.doubleSided);
    EXPECT_FALSE(p.transparentSort);
    EXPECT_EQ(p.alphaKeyLimit, 128);
    EXPECT_TRUE(p.glass);
    EXPECT_TRUE(p.glass3d);
    // The order here must follow the keyword lines above, which count from 11 to 21. Entry i is
    // then expected to be 11 + i, so two swapped keywords fail at both of their positions.
    const float glassValues[] = {
        p.glassFragmentMinDiameter, p.glassMinFaceSize, p.glassFragmentRatio, p.glassFragmentMinSize,
        p.glassFragmentDivider, p.glassFragmentCount, p.glassFragmentMinTriangleSize, p.glassShardMinSize,
        p.glassShardGravity, p.glassShardDampening, p.glassShardLifetime,
    };
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(glassValues[i], 11.0f + i) << "glass value " << i;
    EXPECT_EQ(p.glassBrokenMap, "glass\\broken");
    EXPECT_TRUE(p.windEffect);
    EXPECT_EQ(p.windEffectPower, 1.5f);
    EXPECT_EQ(p.windEffectSpeed, 2.5f);
    EXPECT_TRUE(p.fastTransparentSort);
    EXPECT_TRUE(p.collisionPriority);
    EXPECT_EQ(p.transparentSortOffset, -3.5f);
    // Equality, not a bit test: it also proves that none of the other keywords, the unknown one
    // included, leaves a bit in flags.
    EXPECT_EQ(p.flags, kMaterialCoronaNoClip);
}

// Repeated keywords are applied in file order. The heading is in lower case and the braces are
// left out, so this also covers both of these looser spellings. DOUBLE_SIDED goes from TRUE to 1,
// and the second line still counts: it sets the field to false instead of being ignored.
TEST_F(MaterialPropertiesTest, LastLineWinsAndBooleansAreTheTrueWordsOnly)
{
    MaterialProperties p = Parse(MaterialFileText({
        "#basic material properties",
        "\tDIFFUSE_MAP = a\\first;",
        "\tDIFFUSE_MAP = b\\second;",
        "\tDOUBLE_SIDED = TRUE;",
        "\tDOUBLE_SIDED = 1;",
        "\tCORONA_NO_CLIP = TRUE;",
        "\tCORONA_NO_CLIP = FALSE;",
        "\tAMBIENT_INTENSITY;",
        "\tMATERIAL_TYPE = ;",
    }));
    EXPECT_EQ(p.diffuseMap, "b\\second");
    EXPECT_FALSE(p.doubleSided) << "1 is not a true word";
    EXPECT_EQ(p.flags, kMaterialCoronaNoClip) << "nothing clears the flag";
    EXPECT_EQ(p.ambientIntensity, 1.0f) << "a keyword without value keeps the field";
    EXPECT_EQ(p.materialType, "") << "an empty value is a value";
}

// The value is 1002 characters long, two for the folder part and 1000 for the name. It is
// shortened to kMaxMaterialText and kept, not rejected.
TEST_F(MaterialPropertiesTest, LongTextValuesAreCut)
{
    std::string name(1000, 'x');
    MaterialProperties p = Parse(MaterialFileText({"#Basic Material Properties", "DIFFUSE_MAP = a\\" + name + ";"}));
    ASSERT_TRUE(p.diffuseMap.has_value());
    EXPECT_EQ(p.diffuseMap->size(), kMaxMaterialText);
}

// Channels are added as numbers, so an excess carries into the next one: blue 256 gives 0x100,
// which reads as green 1. Blue -1 borrows through all four bytes and gives 0xFFFFFFFF. A value too
// large for a signed 32-bit integer ends at its maximum, 0x7FFFFFFF.
TEST(MaterialColorTest, ChannelsSpillWithoutClamping)
{
    EXPECT_EQ(ColorFromBytes(0, 0, 0).argb, 0u);
    EXPECT_EQ(ColorFromBytes(1, 2, 3).argb, 0x00010203u);
    EXPECT_EQ(ColorFromBytes(0, 0, 256).argb, 0x00000100u);
    EXPECT_EQ(ColorFromBytes(0, 0, -1).argb, 0xFFFFFFFFu);
    EXPECT_EQ(ColorFromBytes(0, 0, 1e30f).argb, 0x7FFFFFFFu) << "far out of range saturates";
}

TEST_F(MaterialPropertiesTest, NumbersIgnoreACommaDecimalLocale)
{
    // The object has to stay in scope while Parse runs. Under such a locale the C library's number
    // functions stop at the point, so 0.50 would come out as 0 if the parser used them unguarded.
    CommaDecimalLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no comma-decimal locale could be made";
    MaterialProperties p = Parse(MaterialFileText({
        "#Basic Material Properties",
        "\tAMBIENT_INTENSITY = 0.50;",
        "\tGLASS_SHARD_DAMPENING = 0.375;",
        "\tSELF_ILLUMINATION = 25.5, 51, 0;",
    }));
    EXPECT_EQ(p.ambientIntensity, 0.5f);
    EXPECT_EQ(p.glassShardDampening, 0.375f);
    EXPECT_EQ(p.selfIllumination.red, 25.5f * 0.003921569f);
}

} // namespace
