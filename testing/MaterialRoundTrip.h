#pragma once
#include "render/MaterialParser.h"
#include "render/MaterialProperties.h"

#include <string>
#include <string_view>
#include <vector>

// What the runtime reads from a material text: its basic properties, its
// stages and its terrain layers, with map names turned into handles by a
// fake loader that numbers names without regard to case.
struct RuntimeMaterialParse {
    MaterialProperties properties;
    bool procedural = false;
    std::vector<MaterialStage> stages;
    std::vector<TerrainLayer> layers;
    std::vector<std::string> mapNames; // handle i is mapNames[i]
};

// Parses the text through a scratch file (by default in the current
// directory); stages and layers only when their section exists.
RuntimeMaterialParse ParseMaterialAsRuntime(std::string_view text, const std::string& scratchFile = "runtime_parse.mtl");
