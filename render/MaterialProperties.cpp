/*
 * Fills a MaterialProperties from the keyword lines of one script section. Each line's keyword is
 * looked up in a constant table whose rows pair a name with a reader function. Most rows
 * instantiate one template on a member pointer, and overload resolution on the member's type then
 * picks the conversion; two keywords that do not map to a single field have readers of their own.
 * The properties object is the only output, so fields without a line keep what the caller put
 * there. Colours also get a packed integer form built from their float channels.
 */
#include "render/MaterialProperties.h"

#include "foundation/TextScript.h"
#include "platform/win32/StringCompare.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

void Read(const TextScript& script, float& value)
{
    script.GetValue(TextScript::kFloat, 0, &value);
}

void Read(const TextScript& script, std::int32_t& value)
{
    script.GetValue(TextScript::kInt32, 0, &value);
}

// The value goes through a byte, and the field changes only when the script reports success, so a
// failed read keeps the previous setting.
void Read(const TextScript& script, bool& value)
{
    std::uint8_t flag = 0;
    if (script.GetValue(TextScript::kBool, 0, &flag))
        value = flag != 0;
}

void Read(const TextScript& script, std::optional<std::string>& value)
{
    char text[kMaxMaterialText + 1];
    script.GetValue(TextScript::kText, 0, text, sizeof text);
    // Assigning engages the optional, which is how a keyword that appeared differs from one that
    // never did.
    value = text;
}

void Read(const TextScript& script, ColorValue& value)
{
    // Channels the script does not write stay 0, so a short colour line gives black in the
    // remaining channels.
    float channels[3] = {};
    for (int i = 0; i < 3; ++i)
        script.GetValue(TextScript::kFloat, i, &channels[i]);
    value = ColorFromBytes(channels[0], channels[1], channels[2]);
}

// With the member as a template argument, each instantiation is a plain function with the
// signature of Keyword::read, so the table needs no captured state. A field of a new type needs a
// matching Read overload, declared above.
template <auto Field>
void ReadField(const TextScript& script, MaterialProperties& properties)
{
    Read(script, properties.*Field);
}

// Both axes read value 0 of the line, so "DETAIL_SCALE 4" sets U and V to 4.
void ReadDetailScale(const TextScript& script, MaterialProperties& properties)
{
    Read(script, properties.detailScaleU);
    Read(script, properties.detailScaleV);
}

// The bit is only ever added: a false value leaves flags as they were, including a bit set by an
// earlier line.
void ReadCoronaNoClip(const TextScript& script, MaterialProperties& properties)
{
    bool on = false;
    Read(script, on);
    if (on)
        properties.flags |= kMaterialCoronaNoClip;
}

using P = MaterialProperties;

// Pairs a keyword with the function that stores its value.
struct Keyword {
    const char* name;
    void (*read)(const TextScript&, MaterialProperties&);
};

// A new keyword needs only a row here and a field. Names must be unique regardless of letter case,
// since the search stops at the first match.
constexpr Keyword kKeywords[] = {
    {"AMBIENT_INTENSITY", ReadField<&P::ambientIntensity>},
    {"SELF_ILLUMINATION", ReadField<&P::selfIllumination>},
    {"LIGHT_ILLUMINATION", ReadField<&P::lightIllumination>},
    {"DIFFUSE_MAP", ReadField<&P::diffuseMap>},
    {"BUMP_MAP", ReadField<&P::bumpMap>},
    {"BUMP_SCALE", ReadField<&P::bumpScale>},
    {"SPECULAR_INTENSITY", ReadField<&P::specularIntensity>},
    {"GLOSS_MAP", ReadField<&P::glossMap>},
    {"SPECULAR_POWER", ReadField<&P::specularPower>},
    {"REFLECTION_INTENSITY", ReadField<&P::reflectionIntensity>},
    {"REFLECTION_MAP", ReadField<&P::reflectionMap>},
    {"LIGHT_REFLECTION", ReadField<&P::lightReflection>},
    {"CLAMP_DIFFUSE_MAP", ReadField<&P::clampDiffuseMap>},
    {"NO_MIPMAPS", ReadField<&P::noMipmaps>},
    {"NO_DECALS", ReadField<&P::noDecals>},
    {"FORCE_TEXTURE_DETAIL", ReadField<&P::textureDetail>},
    {"MATERIAL_TYPE", ReadField<&P::materialType>},
    {"MIRROR_INTENSITY", ReadField<&P::mirrorIntensity>},
    {"MIRROR_FRESNEL_TERM", ReadField<&P::mirrorFresnelTerm>},
    {"MIRROR_DEPTH_FADE", ReadField<&P::mirrorDepthFade>},
    {"LIGHT_MIRROR", ReadField<&P::lightMirror>},
    {"LIQUID_SURFACE", ReadField<&P::liquidSurface>},
    {"LIQUID_SURFACE_NORMAL_BIAS", ReadField<&P::liquidSurfaceNormalBias>},
    {"LIQUID_SURFACE_TENSION", ReadField<&P::liquidSurfaceTension>},
    {"LIQUID_SURFACE_DAMPENING", ReadField<&P::liquidSurfaceDampening>},
    {"LIQUID_SURFACE_SPEED", ReadField<&P::liquidSurfaceSpeed>},
    {"LIQUID_SURFACE_MOTION", ReadField<&P::liquidSurfaceMotion>},
    {"VOLUMETRIC_FOG", ReadField<&P::volumetricFog>},
    {"VOLUMETRIC_FOG_RANGE", ReadField<&P::volumetricFogRange>},
    {"VOLUMETRIC_FOG_DENSITY", ReadField<&P::volumetricFogDensity>},
    {"VOLUMETRIC_FOG_COLOR", ReadField<&P::volumetricFogColor>},
    {"BLINN_REFLECTION", ReadField<&P::blinnReflection>},
    {"DETAIL_TEXTURE", ReadField<&P::detailTexture>},
    {"DETAIL_MAP", ReadField<&P::detailMap>},
    {"DETAIL_SCALE", ReadDetailScale},
    {"DETAIL_RANGE", ReadField<&P::detailRange>},
    {"DOUBLE_SIDED", ReadField<&P::doubleSided>},
    {"TRANSPARENT_SORT", ReadField<&P::transparentSort>},
    {"ALPHA_KEY_LIMIT", ReadField<&P::alphaKeyLimit>},
    {"GLASS", ReadField<&P::glass>},
    {"GLASS_3D", ReadField<&P::glass3d>},
    {"GLASS_FRAGMENT_MIN_DIAMETER", ReadField<&P::glassFragmentMinDiameter>},
    {"GLASS_MIN_FACE_SIZE", ReadField<&P::glassMinFaceSize>},
    {"GLASS_FRAGMENT_RATIO", ReadField<&P::glassFragmentRatio>},
    {"GLASS_FRAGMENT_MIN_SIZE", ReadField<&P::glassFragmentMinSize>},
    {"GLASS_FRAGMENT_DIVIDER", ReadField<&P::glassFragmentDivider>},
    {"GLASS_FRAGMENT_COUNT", ReadField<&P::glassFragmentCount>},
    {"GLASS_FRAGMENT_MIN_TRIANGLE_SIZE", ReadField<&P::glassFragmentMinTriangleSize>},
    {"GLASS_SHARD_MIN_SIZE", ReadField<&P::glassShardMinSize>},
    {"GLASS_SHARD_GRAVITY", ReadField<&P::glassShardGravity>},
    {"GLASS_SHARD_DAMPENING", ReadField<&P::glassShardDampening>},
    {"GLASS_SHARD_LIFETIME", ReadField<&P::glassShardLifetime>},
    {"GLASS_BROKEN_MAP", ReadField<&P::glassBrokenMap>},
    {"WIND_EFFECT", ReadField<&P::windEffect>},
    {"WIND_EFFECT_POWER", ReadField<&P::windEffectPower>},
    {"WIND_EFFECT_SPEED", ReadField<&P::windEffectSpeed>},
    {"FAST_TRANSPARENT_SORT", ReadField<&P::fastTransparentSort>},
    {"COLLISION_PRIORITY", ReadField<&P::collisionPriority>},
    {"TRANSPARENT_SORT_OFFSET", ReadField<&P::transparentSortOffset>},
    {"CORONA_NO_CLIP", ReadCoronaNoClip},
};

// Channel value x 255 truncated toward zero; out-of-range values saturate
// instead of overflowing the conversion.
std::uint32_t ChannelBits(float value)
{
    double scaled = static_cast<double>(value) * 255.0;
    // NaN compares false with both limits and would pass through the clamp into a conversion with
    // undefined behaviour.
    if (std::isnan(scaled))
        return 0;
    // Both 32-bit limits are exact in a double, so the clamp leaves nothing outside the integer's
    // range. For example, 0.5 scales to 127.5 and becomes 127.
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    scaled = scaled < kLow ? kLow : (scaled > kHigh ? kHigh : scaled);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled));
}

} // namespace

ColorValue ColorFromBytes(float red, float green, float blue)
{
    constexpr float kByteToUnit = 0.003921569f;
    ColorValue color;
    color.red = red * kByteToUnit;
    color.green = green * kByteToUnit;
    color.blue = blue * kByteToUnit;
    color.alpha = 0.0f;
    // The word is computed from the scaled floats, so they must be set first. ChannelBits does not
    // mask to eight bits, so the shifts rely on inputs from 0 to 255. Red 255, green 128 and blue
    // 0 give 0x00FF8000.
    color.argb = (ChannelBits(color.alpha) << 24) | (ChannelBits(color.red) << 16) |
                 (ChannelBits(color.green) << 8) | ChannelBits(color.blue);
    return color;
}

void ParseBasicProperties(TextScript& script, MaterialProperties& properties)
{
    if (!script.FindSection("Basic Material Properties"))
        return;
    while (script.NextLine()) {
        const char* keyword = script.GetKeyword();
        if (keyword == nullptr)
            continue;
        // A keyword that matches no row is skipped without a message. Matching rows write at once,
        // so a later line for the same field replaces the earlier value.
        for (const Keyword& entry : kKeywords) {
            if (EqualsNoCase(keyword, entry.name)) {
                entry.read(script, properties);
                break;
            }
        }
    }
}
