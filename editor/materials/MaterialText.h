#pragma once
#include <optional>
#include <string>
#include <string_view>

struct MaterialProperties;
struct MaterialRecord;

// The material file's text on one side and the editor's record on the
// other. Reading takes the basic values from the runtime's properties of the
// same text and the stages and everything unmodelled from the text itself;
// writing gives the text byte for byte, CR LF line ends.

// Fills the record's values, maps, stages and kept lines.
void ReadMaterialText(std::string_view text, const MaterialProperties& properties, bool procedural,
                      MaterialRecord& record);

// True when a procedural record may be written: stages, no empty texture
// name, and in every stage an operation of each of the first three functions.
bool IsShaderValid(const MaterialRecord& record);

// The file's text; none for a procedural record whose shader is not valid.
// The record's map and stage texture names become lower case.
std::optional<std::string> WriteMaterialText(MaterialRecord& record);

// The default material of a texture; a null diffuse name gives "common\default_bump".
std::string DefaultMaterialText(const char* diffuseName);

// The last folder and name of a material file without extension:
// .\materials\rock\granite.mtl gives rock\granite.
std::string ShortMaterialName(const std::string& fileName);
