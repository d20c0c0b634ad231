#pragma once
#include <string>

// The materials below the current folder: Models\crate.mtl and
// Models\skin.mtl with the default material's maps,
// Models\panel.mtl with two procedural stages, all formatted by the editor's
// material writer as the Material Editor writes them back. Needs
// dravolinth.dfo in the current folder for the stage operations.
bool WriteSampleMaterials(std::string& error);
