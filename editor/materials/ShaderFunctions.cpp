/*
 * Turns a sectioned text script into two global tables, one of enum choices and one of shader
 * functions. ReadShaderFunctions sends sections whose name starts with '@' to ReadEnum and the
 * others to ReadFunction, which links a function to its enum by row number. That lookup sees only
 * the tables read so far, so an '@' section has to come before the functions that use it.
 */
#include "editor/materials/ShaderFunctions.h"

#include "foundation/LogChannels.h"
#include "foundation/TextScript.h"

#include <cstring>

namespace {


std::string Value(TextScript& script, int index)
{
    char text[kMaxTextScriptLine + 1];
    script.GetValue(TextScript::kText, index, text, sizeof text);
    return text;
}

void ReadEnum(TextScript& script, ShaderEnum& table)
{
    table = ShaderEnum{};
    table.tableName = script.GetSectionName();
    while (script.NextLine()) {
        if (table.valueCount == kMaxShaderEnumValues) {
            LogError("%s: more than %d values, the rest ignored\n", table.tableName.c_str(), kMaxShaderEnumValues);
            return;
        }
        table.valueNames[table.valueCount] = script.GetKeyword();
        table.valueTexts[table.valueCount] = Value(script, 0);
        ++table.valueCount;
    }
}

int FindEnum(const std::string& name, int count)
{
    // Only rows below count are searched, since later rows may still hold names from an earlier
    // read.
    for (int i = 0; i < count; ++i)
        if (ShaderEnumTable[i].tableName == name)
            return i;
    return -1;
}

void ReadFunction(TextScript& script, ShaderFunction& row, int enumCount)
{
    // Starting from a default row keeps enumTable at -1 and the parameter count at 0 when the
    // section has no Combo or Edit line, also on a second read.
    row = ShaderFunction{};
    row.name = script.GetSectionName();
    while (script.NextLine()) {
        const char* keyword = script.GetKeyword();
        if (std::strcmp(keyword, "Edit") == 0) {
            const int count = script.GetValueCount();
            if (count > kMaxShaderParameters)
                LogError("%s: more than %d parameters, the rest ignored\n", row.name.c_str(), kMaxShaderParameters);
            // An Edit line with 10 values logs the error and keeps the first 8 names.
            row.parameterCount = count < kMaxShaderParameters ? count : kMaxShaderParameters;
            for (int k = 0; k < row.parameterCount; ++k)
                row.parameterNames[k] = Value(script, k);
        } else if (std::strcmp(keyword, "Combo") == 0) {
            row.enumTable = FindEnum(Value(script, 0), enumCount);
            row.comboLabel = Value(script, 1);
        }
    }
}

} // namespace

void ReadShaderFunctions(TextScript& script, std::int32_t& functionCount, std::int32_t& enumCount)
{
    functionCount = 0;
    enumCount = 0;
    while (script.NextSection()) {
        const char* name = script.GetSectionName();
        if (name[0] == '@') {
            if (enumCount == kMaxShaderEnums) {
                LogError("%s: more than %d enum tables, %s ignored\n", kShaderFunctionFile, kMaxShaderEnums, name);
                continue;
            }
            ReadEnum(script, ShaderEnumTable[enumCount++]);
        } else {
            if (functionCount == kMaxShaderFunctions) {
                LogError("%s: more than %d functions, %s ignored\n", kShaderFunctionFile, kMaxShaderFunctions, name);
                continue;
            }
            ReadFunction(script, ShaderFunctionTable[functionCount++], enumCount);
        }
    }
}

int FindShaderFunction(const char* name, int count)
{
    // The second bound keeps a count above the table size from reading past its end.
    for (int i = 0; i < count && i < kMaxShaderFunctions; ++i)
        if (ShaderFunctionTable[i].name == name)
            return i;
    return -1;
}
