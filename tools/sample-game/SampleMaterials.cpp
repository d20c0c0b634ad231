/*
 * Writes two plain materials and one procedural material as text. All three start from BasicRecord
 * and are formatted by WriteMaterialText. The panel also needs the shader function tables:
 * WriteSampleMaterials loads them from the definitions file, PanelText then looks up its
 * operations by name through MakeOperation and stores their indices. The tables are global, so
 * that load has to come before PanelText.
 */
#include "tools/sample-game/SampleMaterials.h"

#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/ShaderFunctions.h"
#include "foundation/TextScript.h"
#include "platform/win32/AtomicFile.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kPanelFile[] = "Models\\panel.mtl";

struct StageOperation {
    const char* function;
    const char* choice; // null for an operation without choices
    std::vector<float> parameters;
};

struct StageSpec {
    const char* texture;
    std::vector<StageOperation> operations;
};

// The operation's row, its choice by name and its parameters; false when the
// definitions lack either.
bool MakeOperation(const StageOperation& spec, int functionCount, ShaderOperation& op)
{
    // The record stores an index into ShaderFunctionTable instead of the name, so it is tied to
    // the definitions loaded at the moment.
    op.function = FindShaderFunction(spec.function, functionCount);
    if (op.function < 0)
        return false;
    op.parameterCount = static_cast<std::int32_t>(spec.parameters.size());
    for (std::size_t i = 0; i < spec.parameters.size(); ++i)
        op.parameters[i] = spec.parameters[i];
    // An operation without choices, such as ScrollUV here, is complete at this point, and
    // op.choice keeps the value it had.
    if (!spec.choice)
        return true;
    const int table = ShaderFunctionTable[op.function].enumTable;
    // The spec names a choice but the function has no list to find it in, so the operation is
    // refused.
    if (table < 0)
        return false;
    const ShaderEnum& values = ShaderEnumTable[table];
    for (int v = 0; v < values.valueCount; ++v) {
        if (values.valueNames[v] == spec.choice) {
            op.choice = v;
            return true;
        }
    }
    return false;
}

// The default material's basic values with the diffuse map given, and a
// specular power of 1, the least the Material Editor shows: its refresh then
// writes the same bytes.
MaterialRecord BasicRecord(const char* diffuse)
{
    MaterialRecord record;
    record.ambientIntensity = 1.0f;
    record.specularPower = 1.0f;
    // Map names leave out the Textures folder and the .tga ending: "common\\default_bump" is the
    // picture Textures\common\default_bump.tga.
    record.maps[kMapDiffuse].name = diffuse;
    record.maps[kMapBump].name = "common\\default_bump";
    record.maps[kMapGloss].name = "common\\default_gloss";
    record.maps[kMapReflection].name = "common\\default_reflection";
    return record;
}

std::optional<std::string> PanelText(int functionCount)
{
    // The first stage replaces what is behind it (ONE, ZERO). The second multiplies the glow by
    // its alpha and adds it: at alpha 239, about 0.94 of the glow's colour goes on top of the
    // panel.
    const std::vector<StageSpec> stages{
        {"metal\\panel", {{"TextureBlend", "MODULATE", {}}, {"SrcBlend", "ONE", {}}, {"DestBlend", "ZERO", {}}}},
        // the glow's colour as it is (the stage colour is white: an ADD would
        // give white), added over the panel by its alpha
        {"metal\\glow",
         {{"TextureBlend", "MODULATE", {}},
          {"SrcBlend", "SRC_ALPHA", {}},
          {"DestBlend", "ONE", {}},
          {"ScrollUV", nullptr, {0.0f, 0.25f}}}},
    };
    MaterialRecord record = BasicRecord("metal\\panel");
    record.procedural = 1;
    // The counts say how many entries of the record's stage, texture and operation arrays are in
    // use, so they are set along with the entries.
    record.stageCount = static_cast<std::int32_t>(stages.size());
    for (std::size_t s = 0; s < stages.size(); ++s) {
        ShaderStage& stage = record.stages[s];
        stage.textureCount = 1;
        stage.textures[0].name = stages[s].texture;
        stage.operationCount = static_cast<std::int32_t>(stages[s].operations.size());
        // One operation that cannot be resolved drops the whole material; no text is made from a
        // partly filled record.
        for (std::size_t k = 0; k < stages[s].operations.size(); ++k)
            if (!MakeOperation(stages[s].operations[k], functionCount, stage.operations[k]))
                return std::nullopt;
    }
    return WriteMaterialText(record);
}

bool WriteText(const char* path, const std::string& text)
{
    AtomicFile file;
    // Commit is reached only when the full length was written, so a short write is never
    // committed.
    return file.Open(path) && file.Write(text.data(), text.size()) == text.size() && file.Commit();
}

bool WriteBasicMaterial(const char* path, const char* diffuse)
{
    MaterialRecord record = BasicRecord(diffuse);
    const std::optional<std::string> text = WriteMaterialText(record);
    return text && WriteText(path, *text);
}

} // namespace

bool WriteSampleMaterials(std::string& error)
{
    const struct {
        const char* path;
        const char* diffuse;
    } basics[] = {{"Models\\crate.mtl", "crate\\crate"}, {"Models\\skin.mtl", "character\\skin"}};
    // These two need no shader functions, so they are written before the definitions are read and
    // remain if that fails.
    for (const auto& basic : basics) {
        if (!WriteBasicMaterial(basic.path, basic.diffuse)) {
            error = std::string("cannot write ") + basic.path;
            return false;
        }
    }

    TextScript script(kShaderFunctionFile);
    if (!script.IsLoaded()) {
        error = std::string("cannot read ") + kShaderFunctionFile;
        return false;
    }
    std::int32_t functionCount = 0, enumCount = 0;
    // Fills the tables that MakeOperation searches and returns the number of functions, which
    // bounds the search.
    ReadShaderFunctions(script, functionCount, enumCount);
    const std::optional<std::string> panel = PanelText(functionCount);
    // An empty result means a function or choice was missing from the definitions or the text
    // could not be formatted; it gives the same message as a failed write.
    if (!panel || !WriteText(kPanelFile, *panel)) {
        error = std::string("cannot write ") + kPanelFile;
        return false;
    }
    return true;
}
