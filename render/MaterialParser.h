#pragma once
#include "render/MaterialTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TextScript;

// Turns a map name into a texture handle, -1 when it cannot be loaded.
using MapTextureLoader = std::function<std::int32_t(const char* mapName)>;

// What stage and layer parsing needs besides the script: the material's name
// for its log lines and the loader of its stage and layer textures.
struct MaterialParseContext {
    const char* materialName = "";
    MapTextureLoader loadMapTexture;
};

using MaterialStage = std::vector<MaterialStageOp>;

// Reads the stages as the file gives them: the sections that follow
// "Procedural Shader" (or the current section when there is none), at most 8.
std::vector<MaterialStage> ReadProceduralStages(TextScript& script, const MaterialParseContext& context);

// Appends what drawing takes for a missing TextureBlend, SrcBlend or
// DestBlend: MODULATE, ONE or ZERO.
void AddMissingBlendOps(MaterialStage& ops);

// The stages of ReadProceduralStages, each with its missing blend operations added.
std::vector<MaterialStage> ParseProceduralShader(TextScript& script, const MaterialParseContext& context);

// Reads the layers: the sections that follow "Layered Terrain", at most 8.
std::vector<TerrainLayer> ParseLayeredTerrain(TextScript& script, const MaterialParseContext& context);

// The current line of a stage section as an operation; false for a command
// that is not known or a name that is not in its table (logged).
bool ParseStageOp(const TextScript& script, const MaterialParseContext& context, MaterialStageOp& op);

// Splits a map name at its first '\'; without one the folder is empty.
void SplitMapName(const std::string& mapName, std::string& folder, std::string& file);

// ".\Textures\folder\file", or ".\Textures\file" for a name without folder:
// the texture name without extension.
std::string MapTexturePath(const std::string& mapName);
