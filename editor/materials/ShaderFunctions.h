#pragma once
#include <array>
#include <cstdint>
#include <string>

class TextScript;

constexpr int kMaxShaderFunctions = 50;
constexpr int kMaxShaderEnums = 10;
constexpr int kMaxShaderEnumValues = 50;
constexpr int kMaxShaderParameters = 8;

// One operation a shader stage can hold; its row number is its identity.
struct ShaderFunction {
    std::string name;
    std::int32_t parameterCount = 0;
    std::int32_t enumTable = -1; // row of the ShaderEnumTable, -1 none
    std::string comboLabel;
    std::array<std::string, kMaxShaderParameters> parameterNames;
};

// The enumerated choices of operations; tableName keeps its leading '@'.
struct ShaderEnum {
    std::array<std::string, kMaxShaderEnumValues> valueNames;
    std::array<std::string, kMaxShaderEnumValues> valueTexts;
    std::string tableName;
    std::int32_t valueCount = 0;
};

extern std::array<ShaderFunction, kMaxShaderFunctions> ShaderFunctionTable;
extern std::array<ShaderEnum, kMaxShaderEnums> ShaderEnumTable;

// The name of the shader function definitions in the start folder.
inline constexpr const char* kShaderFunctionFile = "dravolinth.dfo";

// Fills both tables from the script's sections; rows and values past the
// tables' sizes are logged and dropped. Sets the two counts.
void ReadShaderFunctions(TextScript& script, std::int32_t& functionCount, std::int32_t& enumCount);

// The first function row of that name (compared exactly) below count; -1 when none.
int FindShaderFunction(const char* name, int count);
