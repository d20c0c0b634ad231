#pragma once
#include "render/MaterialParser.h"
#include "render/MaterialProperties.h"
#include "render/MaterialTypes.h"
#include "render/TextureTable.h"

#include <cstdint>
#include <string>
#include <vector>

class TextScript;

// The file that stands in for a missing material.
constexpr const char* kFallbackMaterialFile = ".\\(none).mtl";

// Load modes: 1 loads the maps at full detail, any other value with the
// material's texture detail. The mode is also the maps' owner tag.
constexpr std::int32_t kMaterialFullDetail = 1;
constexpr std::int32_t kMaterialCacheLoadMode = 2;

// The run-time form of a material file: its keyword values, the texture
// handles of its maps, its shader stages or terrain layers, and the values
// derived while loading. Loading never fails: a missing file falls back to
// ".\(none).mtl" and then to the defaults; a map that does not load is logged
// and keeps the handle -1.
class Material {
public:
    // Empty: no name, no maps, load mode 0.
    Material() = default;
    Material(const char* fileName, std::int32_t loadMode);
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    void ParseBasicProperties(TextScript& script);
    // Reads the stages and decides the alpha blend from stage 0 as the file
    // gives it (opaque only with SrcBlend ONE and DestBlend ZERO); then adds
    // the blend operations that drawing takes for the missing ones.
    void ParseProceduralShader(TextScript& script);
    void ParseLayeredTerrain(TextScript& script);
    // A stage or layer texture (kind 1), -1 when it cannot be loaded; loaded
    // at the material's texture detail, which goes to 0 for the loads after it.
    TextureHandle LoadMapTexture(const char* mapName);

    // The first operation of that type in the stage; null when none.
    MaterialStageOp* FindStageOp(int stage, std::uint32_t type);
    const MaterialStageOp* FindStageOp(int stage, std::uint32_t type) const;
    // Clears the next-change times of each stage's first ShakeUV and RandDiffuse.
    void ResetStageTimers();
    bool MatchesName(const char* otherName, std::int32_t otherHash) const;

    TextureHandle GetDiffuseTexture() const { return diffuseTexture; }
    TextureHandle GetGlossTexture() const { return glossTexture; }
    TextureHandle GetReflectionTexture() const { return reflectionTexture; }
    float GetAmbientIntensity() const { return properties.ambientIntensity; }
    bool GetLightIllumination() const { return properties.lightIllumination; }
    ColorValue* GetSelfIllumination(ColorValue* out) const;
    float GetSpecularIntensity() const { return properties.specularIntensity; }
    float GetSpecularPower() const { return properties.specularPower; }
    float GetReflectionIntensity() const { return properties.reflectionIntensity; }
    bool GetLightReflection() const { return properties.lightReflection; }
    bool IsAlphaBlended() const { return alphaBlended; }
    int GetStageCount() const { return static_cast<int>(stages.size()); }
    // Null for a stage without operations or beyond the stage count.
    MaterialStageOp* GetStageOps(int stage);
    int GetStageOpCount(int stage) const;

    TextureHandle diffuseTexture = -1;
    TextureHandle bumpTexture = -1;
    TextureHandle glossTexture = -1;
    TextureHandle reflectionTexture = -1; // a cube map
    TextureHandle detailTexture = -1;
    TextureHandle brokenGlassTexture = -1;
    MaterialProperties properties;
    bool alphaBlended = false;
    bool proceduralShader = false;
    std::vector<MaterialStage> stages; // at most 8
    bool layeredTerrain = false;
    std::vector<TerrainLayer> layers; // at most 8
    bool sortFree = false;
    std::string name;
    std::int32_t nameHash = 0;
    std::int32_t loadMode = 0;

private:
    void LoadMaps();
    void LoadReflectionMap();
    TextureHandle LoadTexture(const std::string& mapName, std::uint32_t kind, const char* what);
    std::int32_t LoadDetailShift() const;
    void ApplyDerivedValues();
};

// The sum of the name's bytes taken as signed 8-bit values.
std::int32_t MaterialNameHash(const char* name);
