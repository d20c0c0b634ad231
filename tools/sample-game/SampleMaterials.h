#pragma once
#include <string>

// The materials below the current folder: Models\crate.mtl and
// Models\character\skin.mtl as default materials, Models\panel.mtl with two
// procedural stages, formatted by the editor's material writer. Needs
// dravolinth.dfo in the current folder for the stage operations.
bool WriteSampleMaterials(std::string& error);
