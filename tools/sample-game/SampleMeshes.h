#pragma once
#include <string>

// Models\crate.msh with crate_lod1.msh, Models\character.msh and
// def_part.msh, below the current folder: written as chunk files, loaded by the mesh cache and saved
// again by the mesh writer, level by level. False when one cannot be written.
bool WriteSampleMeshes(std::string& error);
