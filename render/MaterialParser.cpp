/*
 * Turns the shader and terrain sections of a material script into lists of stage operations and
 * layers. The script is a cursor: the section readers advance it section by section, the stage and
 * layer parsers line by line, so calls consume input in order. For a stage line, a constant
 * command table gives the operation type and the way its values become parameter words, starting
 * at word 1. Textures are loaded during parsing through the context's callback, and the resulting
 * handles go straight into the operations and layers. Bad lines are logged and dropped without
 * ending the parse.
 */
#include "render/MaterialParser.h"

#include "foundation/LogChannels.h"
#include "foundation/TextScript.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WindowsForm.h"
#include "render/MaterialNameTables.h"
#include "render/MaterialProperties.h"

#include <algorithm>
#include <cstring>

namespace {

// How a command's values become parameter words.
enum class Values {
    kMapNames,            // SelectTexture, AnimTexture, RndTexture
    kNone,                // LightTexture
    kTextureOp,           // one name of the texture-operation table
    kBlendFactor,         // one name of the blend-factor table
    kIntegers,            // four integers
    kFloats,              // every value a float
    kFloatsThenChannel,   // floats, the last value a diffuse channel name
    kFloatsThenAxis,      // floats, the last value a texture-coordinate axis name
};

// One row per stage command. The name is matched with letter case, values selects the branch in
// ParseStageOp, and maxValues is the count above which a line is logged as too long.
struct Command {
    const char* name;
    MaterialStageOpType type;
    Values values;
    int maxValues;
};

// The leading 1 in the AnimTexture and RndTexture limits is the float that comes before the map
// names.
constexpr Command kCommands[] = {
    {"SelectTexture", kOpSelectTexture, Values::kMapNames, 1},
    {"AnimTexture", kOpAnimTexture, Values::kMapNames, 1 + kMaxAnimTextureFrames},
    {"RndTexture", kOpRndTexture, Values::kMapNames, 1 + kMaxRndTextures},
    {"LightTexture", kOpLightTexture, Values::kNone, 0},
    {"TextureBlend", kOpTextureBlend, Values::kTextureOp, 1},
    {"SrcBlend", kOpSrcBlend, Values::kBlendFactor, 1},
    {"DestBlend", kOpDestBlend, Values::kBlendFactor, 1},
    {"SetDiffuse", kOpSetDiffuse, Values::kIntegers, 4},
    {"WaveDiffuse", kOpWaveDiffuse, Values::kFloatsThenChannel, kStageOpWords},
    {"SinDiffuse", kOpSinDiffuse, Values::kFloatsThenChannel, kStageOpWords},
    {"MultiWaveDiffuse", kOpMultiWaveDiffuse, Values::kFloatsThenChannel, kStageOpWords},
    {"RandDiffuse", kOpRandDiffuse, Values::kFloatsThenChannel, kStageOpWords},
    {"ScaleUV", kOpScaleUV, Values::kFloats, kStageOpWords},
    {"ShiftUV", kOpShiftUV, Values::kFloats, kStageOpWords},
    {"ShakeUV", kOpShakeUV, Values::kFloatsThenAxis, kStageOpWords},
    {"ScrollUV", kOpScrollUV, Values::kFloats, kStageOpWords},
    {"RotateUV", kOpRotateUV, Values::kFloats, kStageOpWords},
    {"StretchSinUV", kOpStretchSinUV, Values::kFloatsThenAxis, kStageOpWords},
};

const Command* FindCommand(const char* name)
{
    for (const Command& command : kCommands) {
        if (std::strcmp(command.name, name) == 0)
            return &command;
    }
    return nullptr;
}

// The extra character holds the terminator, so up to kMaxMaterialText characters of text fit.
std::string Text(const TextScript& script, int valueIndex)
{
    char text[kMaxMaterialText + 1];
    script.GetValue(TextScript::kText, valueIndex, text, sizeof text);
    return text;
}

float Float(const TextScript& script, int valueIndex)
{
    // Starting at zero gives a defined result when the script writes no value.
    float value = 0.0f;
    script.GetValue(TextScript::kFloat, valueIndex, &value);
    return value;
}

// Calling an empty std::function would throw, so a context without a loader yields -1, the same
// handle as a failed load.
std::int32_t LoadMap(const MaterialParseContext& context, const std::string& mapName)
{
    return context.loadMapTexture ? context.loadMapTexture(mapName.c_str()) : -1;
}

// SelectTexture: the names from w1. AnimTexture: the frame time in w1, the
// frames from w2. RndTexture: the float in w1, the count in w2, the names from w3.
void ReadMapNames(const TextScript& script, const MaterialParseContext& context, int valueCount, MaterialStageOp& op)
{
    // These three values describe SelectTexture; the other two commands shift them to make room
    // for their leading words. "AnimTexture 0.1 a b c" puts 0.1 in w1, the handles in w2 to w4 and
    // 3 in frameCount. "RndTexture 0.5 a b" puts 0.5 in w1, 2 in w2 and the handles in w3 and w4.
    int firstName = 0;
    int firstWord = 1;
    int maxNames = 1;
    if (op.type != kOpSelectTexture) {
        op.SetFloat(1, Float(script, 0));
        firstName = 1;
        firstWord = op.type == kOpAnimTexture ? 2 : 3;
        maxNames = op.type == kOpAnimTexture ? kMaxAnimTextureFrames : kMaxRndTextures;
    }
    // The lower bound covers a line with no values at all, where valueCount - firstName is -1; the
    // upper bound keeps the handles within the words set aside for them.
    int names = std::clamp(valueCount - firstName, 0, maxNames);
    if (op.type == kOpSelectTexture)
        names = 1;
    // A map that fails to load still takes its word, as -1, so the handles keep the order and
    // count of the names.
    for (int i = 0; i < names; ++i)
        op.SetInt(firstWord + i, LoadMap(context, Text(script, firstName + i)));
    if (op.type == kOpAnimTexture)
        op.frameCount = static_cast<std::uint32_t>(names);
    // The count is derived from the names on the line, not read from the file.
    if (op.type == kOpRndTexture)
        op.SetInt(2, names);
}

// The floats into w1 onward, then the last value's table value after them.
bool ReadFloatsThenName(const TextScript& script, const MaterialParseContext& context, int valueCount,
                        std::int32_t (*fromName)(const char*), MaterialStageOp& op, const char* command)
{
    // One word is held back for the name's table value. With four values, three floats go to w1 to
    // w3 and the table value to w4.
    int floats = std::clamp(valueCount - 1, 0, kStageOpWords - 1);
    for (int i = 0; i < floats; ++i)
        op.SetFloat(1 + i, Float(script, i));
    // The name is taken from the end of the line even when the floats before it were cut to fit.
    std::string name = Text(script, valueCount - 1);
    std::int32_t value = fromName(name.c_str());
    // Zero is a valid table value, so only negative numbers mean an unknown name. The floats are
    // already stored by now, so the caller must discard op on false.
    if (value < 0) {
        LogMissingFile("Wrong material (unknown name \"%s\" in %s) -> %s\n", name.c_str(), command,
                       PathAsOnDisk(context.materialName).c_str());
        return false;
    }
    op.SetInt(floats + 1, value);
    return true;
}

bool ReadName(const TextScript& script, const MaterialParseContext& context,
              std::int32_t (*fromName)(const char*), MaterialStageOp& op, const char* command)
{
    std::string name = Text(script, 0);
    std::int32_t value = fromName(name.c_str());
    if (value < 0) {
        LogMissingFile("Wrong material (unknown name \"%s\" in %s) -> %s\n", name.c_str(), command,
                       PathAsOnDisk(context.materialName).c_str());
        return false;
    }
    op.SetInt(1, value);
    return true;
}

// Tells whether the file itself gave an operation of this type, so that a default is added only
// where one is lacking.
bool HasOp(const MaterialStage& ops, std::uint32_t type)
{
    return std::any_of(ops.begin(), ops.end(), [type](const MaterialStageOp& op) { return op.type == type; });
}

// Collects the operations of the current section in file order. The stage number is used only in
// the log line.
MaterialStage ParseStage(TextScript& script, const MaterialParseContext& context, int stage)
{
    MaterialStage ops;
    bool warned = false;
    while (script.NextLine()) {
        // A fresh operation for each line keeps a rejected line's partial values out of the next
        // one.
        MaterialStageOp op;
        if (!ParseStageOp(script, context, op))
            continue;
        // The limit is tested after parsing, so surplus lines still load their textures and log
        // their own errors; only the result is dropped. The flag holds the overflow message to one
        // per stage.
        if (ops.size() < kMaxStageOps) {
            ops.push_back(op);
        } else if (!warned) {
            LogMissingFile("Wrong material (more than %d operations in stage %d, the rest ignored) -> %s\n",
                           kMaxStageOps, stage, PathAsOnDisk(context.materialName).c_str());
            warned = true;
        }
    }
    return ops;
}

// Unlike stage commands, these keys match in any letter case. A repeated key overwrites the
// earlier value, and a key that never appears leaves the layer's initial value in place.
void ParseLayer(TextScript& script, const MaterialParseContext& context, TerrainLayer& layer)
{
    while (script.NextLine()) {
        const char* key = script.GetKeyword();
        if (key == nullptr)
            continue;
        if (EqualsNoCase(key, "Mask")) {
            layer.maskTexture = LoadMap(context, Text(script, 0));
        } else if (EqualsNoCase(key, "Texture")) {
            layer.texture = LoadMap(context, Text(script, 0));
        } else if (EqualsNoCase(key, "ScaleUV")) {
            script.GetValue(TextScript::kFloat, 0, &layer.scaleU);
            script.GetValue(TextScript::kFloat, 1, &layer.scaleV);
        }
    }
}

} // namespace

bool ParseStageOp(const TextScript& script, const MaterialParseContext& context, MaterialStageOp& op)
{
    const char* keyword = script.GetKeyword();
    const Command* command = keyword ? FindCommand(keyword) : nullptr;
    // An unknown command returns before op is touched and without a log line.
    if (command == nullptr)
        return false;
    // Resetting op means that words the line does not supply keep their initial values, whatever
    // the caller passed in.
    op = MaterialStageOp{};
    op.type = command->type;
    int valueCount = std::max(script.GetValueCount(), 0);
    // This only reports the excess; each branch below applies its own limit. LightTexture takes no
    // values, so a single one is enough to log, yet the operation is still accepted.
    if (valueCount > command->maxValues) {
        LogMissingFile("Wrong material (more than %d values in %s, the rest ignored) -> %s\n",
                       command->maxValues, command->name, PathAsOnDisk(context.materialName).c_str());
    }
    switch (command->values) {
    case Values::kMapNames:
        ReadMapNames(script, context, valueCount, op);
        return true;
    case Values::kNone:
        return true;
    case Values::kTextureOp:
        return ReadName(script, context, TextureOpFromName, op, command->name);
    case Values::kBlendFactor:
        return ReadName(script, context, BlendFactorFromName, op, command->name);
    case Values::kIntegers:
        // A line with fewer than four integers is accepted and fills only the first words.
        for (int i = 0; i < std::min(valueCount, command->maxValues); ++i) {
            std::int32_t value = 0;
            script.GetValue(TextScript::kInt32, i, &value);
            op.SetInt(1 + i, value);
        }
        return true;
    case Values::kFloats:
        for (int i = 0; i < std::min(valueCount, command->maxValues); ++i)
            op.SetFloat(1 + i, Float(script, i));
        return true;
    case Values::kFloatsThenChannel:
        return ReadFloatsThenName(script, context, valueCount, DiffuseChannelFromName, op, command->name);
    case Values::kFloatsThenAxis:
        return ReadFloatsThenName(script, context, valueCount, UvAxisFromName, op, command->name);
    }
    return false;
}

std::vector<MaterialStage> ReadProceduralStages(TextScript& script, const MaterialParseContext& context)
{
    script.FindSection("Procedural Shader");
    std::vector<MaterialStage> stages;
    // The size test comes first, so that once the limit is reached the script is not moved on to
    // another section. A section without valid operations still adds an empty stage, which keeps
    // stage numbers in step with the sections.
    while (stages.size() < kMaxMaterialStages && script.NextSection())
        stages.push_back(ParseStage(script, context, static_cast<int>(stages.size())));
    return stages;
}

void AddMissingBlendOps(MaterialStage& ops)
{
    constexpr struct {
        MaterialStageOpType type;
        std::int32_t value;
    } kDefaults[] = {{kOpTextureBlend, 4}, {kOpSrcBlend, 2}, {kOpDestBlend, 1}}; // MODULATE, ONE, ZERO
    // Operations from the file are never changed or moved; defaults go at the end. A stage with
    // only SrcBlend gains TextureBlend 4 and then DestBlend 1, and an empty stage gains all three.
    // The stage limit is not applied here, so a full stage can grow by up to three.
    for (const auto& fallback : kDefaults) {
        if (HasOp(ops, fallback.type))
            continue;
        MaterialStageOp op;
        op.type = fallback.type;
        op.SetInt(1, fallback.value);
        ops.push_back(op);
    }
}

std::vector<MaterialStage> ParseProceduralShader(TextScript& script, const MaterialParseContext& context)
{
    // The defaults are added in a second pass, because afterwards they look the same as operations
    // from the file. Code that must tell them apart uses ReadProceduralStages and adds the
    // defaults itself.
    std::vector<MaterialStage> stages = ReadProceduralStages(script, context);
    for (MaterialStage& stage : stages)
        AddMissingBlendOps(stage);
    return stages;
}

std::vector<TerrainLayer> ParseLayeredTerrain(TextScript& script, const MaterialParseContext& context)
{
    script.FindSection("Layered Terrain");
    std::vector<TerrainLayer> layers;
    // As with stages, the limit is tested before the script advances, and a section without known
    // keys still counts as a layer.
    while (layers.size() < kMaxTerrainLayers && script.NextSection()) {
        TerrainLayer layer;
        ParseLayer(script, context, layer);
        layers.push_back(layer);
    }
    return layers;
}

void SplitMapName(const std::string& mapName, std::string& folder, std::string& file)
{
    // Only the first separator splits: "a\b\c" gives folder "a" and file "b\c".
    std::size_t slash = mapName.find('\\');
    if (slash == std::string::npos) {
        folder.clear();
        file = mapName;
        return;
    }
    folder = mapName.substr(0, slash);
    file = mapName.substr(slash + 1);
}

std::string MapTexturePath(const std::string& mapName)
{
    std::string folder;
    std::string file;
    SplitMapName(mapName, folder, file);
    // The separate case avoids a doubled separator: "brick" gives ".\Textures\brick", while
    // "walls\brick" gives ".\Textures\walls\brick".
    if (folder.empty())
        return ".\\Textures\\" + file;
    return ".\\Textures\\" + folder + "\\" + file;
}
