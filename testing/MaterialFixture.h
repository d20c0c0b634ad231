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
