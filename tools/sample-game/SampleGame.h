#pragma once
#include <string>

// Writes the small game folder that `tools/run` opens the editor on: meshes,
// materials, textures, an animation, particle systems, sounds and the pack,
// each file by the project's own writer, and the editor's "Settings" into
// the registry store `registryFile`. Two runs give the same bytes. False with
// `error` set when a file cannot be written or the folder is too deep for the
// editor's 260-byte path settings.
bool WriteSampleGame(const std::string& folder, const std::string& registryFile, std::string& error);

// Only the "Settings" for an existing sample folder, into `registryFile`.
bool WriteSampleGameSettings(const std::string& folder, const std::string& registryFile, std::string& error);
