#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

// Lines joined with CR LF, as material files are stored.
std::string MaterialFileText(std::initializer_list<std::string_view> lines);

// A textured material in the value formats of a real file.
std::string SampleTexturedMaterial();
// A two-stage procedural shader.
std::string SampleProceduralMaterial();
// A terrain of two layers.
std::string SampleTerrainMaterial();

// 1 x 1 pictures of the maps that an editor record of a material without a
// file names (common\default_bump, default_gloss, default_reflection), in
// the folder, so that their images load without a missing-texture box.
void WriteDefaultMapTextures(const std::string& textureFolder);
