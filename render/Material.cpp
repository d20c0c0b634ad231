/*
 * Builds a material from its text script. The constructor parses the basic properties, then takes
 * one of three paths by the diffuse entry: procedural stages, terrain layers or a plain diffuse
 * texture. LoadMaps adds the shared maps, and ApplyDerivedValues finishes once blending is known.
 * Texture loads depend on global settings that must be set beforehand and are put back afterwards.
 * Missing maps are logged and loading goes on.
 */
#include "render/Material.h"

#include "foundation/LogChannels.h"
#include "foundation/TextScript.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WindowsForm.h"
#include "render/TextureCaps.h"

namespace {

constexpr std::uint32_t kDiffuseKind = 0;
constexpr std::uint32_t kAlphaKind = 1;
constexpr std::uint32_t kNormalMapKind = 4;
constexpr std::uint32_t kCubeKind = 0x100;
constexpr std::int32_t kBlendOne = 2;
constexpr std::int32_t kBlendZero = 1;

// Rounds up to 4, 8, 12 or 16, with 16 as the ceiling: 5 becomes 8 and 20 becomes 16.
float SnapSpecularPower(float power)
{
    if (power <= 4.0f)
        return 4.0f;
    if (power <= 8.0f)
        return 8.0f;
    if (power <= 12.0f)
        return 12.0f;
    return 16.0f;
}

} // namespace

// A plain sum of the characters, so their order does not count: "ab" and "ba" both give 195. Equal
// hashes therefore don't prove equal names. The signed cast gives the same sum whether or not
// plain char is signed.
std::int32_t MaterialNameHash(const char* name)
{
    std::int32_t hash = 0;
    for (const char* c = name; *c != '\0'; ++c)
        hash += static_cast<signed char>(*c);
    return hash;
}

Material::Material(const char* fileName, std::int32_t mode) : name(fileName), nameHash(MaterialNameHash(fileName)), loadMode(mode)
{
    TextScript script(fileName);
    if (!script.IsLoaded()) {
        // Without this test a missing fallback file would be reported and then tried again. The
        // material keeps its default properties and loads no textures.
        if (EqualsNoCase(fileName, kFallbackMaterialFile))
            return;
        LogMissingFile("Missing material -> %s\n", PathAsOnDisk(fileName).c_str());
        // Only the script is replaced; name and nameHash still hold the requested file, so
        // MatchesName finds the material under that name and later log lines report it.
        script = TextScript(kFallbackMaterialFile);
        if (!script.IsLoaded())
            return;
    }
    ParseBasicProperties(script);
    // For this material's loads; stage and layer textures and the reflection map change them.
    TextureBuildMipmaps = !properties.noMipmaps;
    TextureDetailShift = LoadDetailShift();
    const std::optional<std::string>& diffuse = properties.diffuseMap;
    if (diffuse && EqualsNoCase(*diffuse, "PROCEDURAL_SHADER")) {
        proceduralShader = true;
        ParseProceduralShader(script);
    } else if (diffuse && EqualsNoCase(*diffuse, "LAYERED_TERRAIN")) {
        layeredTerrain = true;
        ParseLayeredTerrain(script);
    } else if (!diffuse) {
        LogMissingFile("Wrong material (no diffuse map) -> %s\n", PathAsOnDisk(name).c_str());
    } else {
        diffuseTexture = LoadTexture(*diffuse, kDiffuseKind, "diffuse");
        // A negative handle means the load failed, so its kind is not asked for and the material
        // counts as opaque.
        alphaBlended = diffuseTexture >= 0 && GetTextureKind(diffuseTexture) == kAlphaKind;
        if (properties.detailTexture && diffuseTexture >= 0) {
            std::uint32_t w = GetTextureWidth(diffuseTexture);
            std::uint32_t h = GetTextureHeight(diffuseTexture);
            // Shrinks the detail scale along the shorter side by the ratio of the sides: a 256 by
            // 512 texture halves U. The check for w > 0 avoids a division by zero when both sizes
            // are 0.
            if (w < h)
                properties.detailScaleU = properties.detailScaleU * static_cast<float>(w) / static_cast<float>(h);
            else if (w > 0)
                properties.detailScaleV = properties.detailScaleV * static_cast<float>(h) / static_cast<float>(w);
        }
    }
    // Once a stage or layer texture has been loaded the detail shift is already 0, so these maps
    // then load at full detail. On the plain diffuse path the material's own shift still applies.
    LoadMaps();
    // These settings are global, so they are reset to keep later loads elsewhere from inheriting
    // this material's choices.
    TextureBuildMipmaps = false;
    TextureDetailShift = 0;
    ApplyDerivedValues();
}

void Material::LoadMaps()
{
    TextureBumpScale = properties.bumpScale;
    if (!properties.bumpMap)
        LogMissingFile("Wrong material (no bump map) -> %s\n", PathAsOnDisk(name).c_str());
    else
        bumpTexture = LoadTexture(*properties.bumpMap, kNormalMapKind, "bump");

    // Gloss is needed by both specular light and reflection; with both intensities at 0 the map is
    // neither loaded nor reported as missing.
    if (properties.specularIntensity != 0.0f || properties.reflectionIntensity != 0.0f) {
        if (!properties.glossMap)
            LogMissingFile("Wrong material (no gloss map) -> %s\n", PathAsOnDisk(name).c_str());
        else
            glossTexture = LoadTexture(*properties.glossMap, kDiffuseKind, "gloss");
    }

    if (properties.reflectionIntensity != 0.0f) {
        if (!properties.reflectionMap)
            LogMissingFile("Wrong material (no reflection map) -> %s\n", PathAsOnDisk(name).c_str());
        else
            LoadReflectionMap();
    }

    if (properties.detailMap)
        detailTexture = LoadTexture(*properties.detailMap, kDiffuseKind, "detail");
    if (properties.glassBrokenMap)
        brokenGlassTexture = LoadTexture(*properties.glassBrokenMap, kAlphaKind, "broken glass");
}

// Without mipmaps when the device cannot mip cube maps; mipmaps on for the loads after it.
void Material::LoadReflectionMap()
{
    if (!HasCubeMipCaps())
        TextureBuildMipmaps = false;
    reflectionTexture = LoadTexture(*properties.reflectionMap, kCubeKind, "reflection");
    TextureBuildMipmaps = true;
}

// With the texture settings in force.
TextureHandle Material::LoadTexture(const std::string& mapName, std::uint32_t kind, const char* what)
{
    std::string path = MapTexturePath(mapName);
    TextureHandle handle = rdLoadTexture(path.c_str(), static_cast<std::uint32_t>(loadMode), kind, -1);
    // A null `what` keeps a failure silent here, as LoadMapTexture asks for; the caller still gets
    // the negative handle.
    if (handle < 0 && what != nullptr)
        LogMissingFile("Wrong material (wrong %s map) -> %s (%s)\n", what, PathAsOnDisk(name).c_str(),
                       path.c_str());
    return handle;
}

// At the material's detail, and full detail for the loads after it.
TextureHandle Material::LoadMapTexture(const char* mapName)
{
    TextureDetailShift = LoadDetailShift();
    TextureHandle handle = LoadTexture(mapName, kAlphaKind, nullptr);
    TextureDetailShift = 0;
    return handle;
}

std::int32_t Material::LoadDetailShift() const
{
    return loadMode == kMaterialFullDetail ? 0 : properties.textureDetail;
}

void Material::ApplyDerivedValues()
{
    properties.specularPower = SnapSpecularPower(properties.specularPower);
    // A density of 0 or less switches the fog off, and one above 1 is cut to 1, so enabled fog
    // ends up with a density above 0 and at most 1.
    if (properties.volumetricFogDensity <= 0.0f)
        properties.volumetricFog = false;
    else if (properties.volumetricFogDensity > 1.0f)
        properties.volumetricFogDensity = 1.0f;
    // Sorting is needed only when the material blends, asks for transparent sorting and does not
    // choose the fast variant. This reads alphaBlended, so it must run after the diffuse or stage
    // parsing.
    sortFree = !(alphaBlended && properties.transparentSort && !properties.fastTransparentSort);
}

void Material::ParseBasicProperties(TextScript& script)
{
    ::ParseBasicProperties(script, properties);
}

void Material::ParseProceduralShader(TextScript& script)
{
    MaterialParseContext context{name.c_str(), [this](const char* mapName) { return LoadMapTexture(mapName); }};
    stages = ReadProceduralStages(script, context);
    const MaterialStageOp* source = FindStageOp(0, kOpSrcBlend);
    const MaterialStageOp* destination = FindStageOp(0, kOpDestBlend);
    // Source one with destination zero simply overwrites the target, so only that pair in stage 0
    // counts as opaque. If either op is absent the material counts as blended.
    alphaBlended = !(source && destination && source->Int(1) == kBlendOne && destination->Int(1) == kBlendZero);
    // Runs after the test above, so that ops added here cannot affect whether stage 0 counts as
    // opaque.
    for (MaterialStage& stage : stages)
        AddMissingBlendOps(stage);
}

void Material::ParseLayeredTerrain(TextScript& script)
{
    MaterialParseContext context{name.c_str(), [this](const char* mapName) { return LoadMapTexture(mapName); }};
    layers = ::ParseLayeredTerrain(script, context);
}

MaterialStageOp* Material::FindStageOp(int stage, std::uint32_t type)
{
    return const_cast<MaterialStageOp*>(static_cast<const Material*>(this)->FindStageOp(stage, type));
}

// Returns the first op of the type; null when the stage is out of range or has no such op.
const MaterialStageOp* Material::FindStageOp(int stage, std::uint32_t type) const
{
    if (stage < 0 || stage >= GetStageCount())
        return nullptr;
    for (const MaterialStageOp& op : stages[stage]) {
        if (op.type == type)
            return &op;
    }
    return nullptr;
}

// Zeroes one word in the first shake op and the first random diffuse op of each stage; further ops
// of the same type in a stage stay as they are.
void Material::ResetStageTimers()
{
    for (int stage = 0; stage < GetStageCount(); ++stage) {
        if (MaterialStageOp* shake = FindStageOp(stage, kOpShakeUV))
            shake->SetWord(6, 0);
        if (MaterialStageOp* random = FindStageOp(stage, kOpRandDiffuse))
            random->SetWord(5, 0);
    }
}

bool Material::MatchesName(const char* otherName, std::int32_t otherHash) const
{
    // The integer comparison rejects most names cheaply, and the exact, case-sensitive comparison
    // settles hash collisions. The hash passed in must come from MaterialNameHash.
    return otherHash == nameHash && name == otherName;
}

ColorValue* Material::GetSelfIllumination(ColorValue* out) const
{
    *out = properties.selfIllumination;
    return out;
}

// Null for a stage that is out of range or empty, matching a GetStageOpCount of 0. The pointer
// refers to the material's own storage, so changes made through it alter the material.
MaterialStageOp* Material::GetStageOps(int stage)
{
    if (stage < 0 || stage >= GetStageCount() || stages[stage].empty())
        return nullptr;
    return stages[stage].data();
}

int Material::GetStageOpCount(int stage) const
{
    if (stage < 0 || stage >= GetStageCount())
        return 0;
    return static_cast<int>(stages[stage].size());
}
