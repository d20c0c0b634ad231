#pragma once
#include "render/ColorValue.h"

#include <cstdint>
#include <optional>
#include <string>

class TextScript;

constexpr std::uint32_t kMaterialCoronaNoClip = 0x1;

// The keyword values of a material file's "Basic Material Properties", with
// the values a material has when its file does not set them.
struct MaterialProperties {
    float ambientIntensity = 1.0f;
    bool lightIllumination = false;
    ColorValue selfIllumination;
    float specularIntensity = 0.0f;
    float specularPower = 1.0f;
    float reflectionIntensity = 0.0f;
    bool lightReflection = false;
    bool clampDiffuseMap = false;
    float mirrorIntensity = 0.0f;
    bool mirrorFresnelTerm = false;
    float mirrorDepthFade = 0.0f;
    bool lightMirror = false;
    bool liquidSurface = false;
    float liquidSurfaceNormalBias = 1.0f;
    float liquidSurfaceTension = 0.0f;
    float liquidSurfaceDampening = 0.0f;
    std::int32_t liquidSurfaceSpeed = 0;
    float liquidSurfaceMotion = 0.0f;
    bool volumetricFog = false;
    float volumetricFogRange = 0.0f;
    float volumetricFogDensity = 0.0f;
    ColorValue volumetricFogColor;
    bool blinnReflection = false;
    bool detailTexture = false;
    float detailScaleU = 1.0f;
    float detailScaleV = 1.0f;
    float detailRange = 128.0f;
    bool noDecals = false;
    bool transparentSort = true;
    std::int32_t alphaKeyLimit = 0;
    bool doubleSided = false;
    bool collisionPriority = false;
    bool glass = false;
    bool glass3d = false;
    float glassFragmentMinDiameter = 10.0f;
    float glassMinFaceSize = 2.5f;
    float glassFragmentRatio = 0.7f;
    float glassFragmentMinSize = 200.0f;
    float glassFragmentDivider = 3.0f;
    float glassFragmentCount = 20.0f;
    float glassFragmentMinTriangleSize = 25.0f;
    float glassShardMinSize = 20.0f;
    float glassShardGravity = 400.0f;
    float glassShardDampening = 0.25f;
    float glassShardLifetime = 8.0f;
    bool windEffect = false;
    float windEffectPower = 0.0f;
    float windEffectSpeed = 0.0f;
    bool fastTransparentSort = false;
    float transparentSortOffset = 0.0f;
    std::uint32_t flags = 0; // kMaterialCoronaNoClip

    // Map names: "folder\file" below the texture folder, or absent.
    std::optional<std::string> diffuseMap;
    std::optional<std::string> bumpMap;
    std::optional<std::string> glossMap;
    std::optional<std::string> reflectionMap;
    std::optional<std::string> detailMap;
    std::optional<std::string> materialType;
    std::optional<std::string> glassBrokenMap;

    float bumpScale = 1.0f;
    bool noMipmaps = false;
    std::int32_t textureDetail = 0; // FORCE_TEXTURE_DETAIL
};

// Longest map name or text value kept, in characters.
constexpr std::size_t kMaxMaterialText = 255;

// Reads the keywords of the section "Basic Material Properties", matched
// without regard to case; the last line of a keyword wins. Without the
// section nothing changes; the section stays current for what follows.
void ParseBasicProperties(TextScript& script, MaterialProperties& properties);

// A colour of three values 0 to 255 as floats 0 to 1 and the ARGB word of
// those floats, alpha 0.
ColorValue ColorFromBytes(float red, float green, float blue);
