#include "testing/MaterialRoundTrip.h"

#include "foundation/TextScript.h"
#include "platform/win32/StringCompare.h"
#include "testing/TempDir.h"

RuntimeMaterialParse ParseMaterialAsRuntime(std::string_view text, const std::string& scratchFile)
{
    const char* file = scratchFile.c_str();
    WriteFileBytes(file, text);
    RuntimeMaterialParse parse;
    MaterialParseContext context;
    context.materialName = file;
    context.loadMapTexture = [&parse](const char* name) {
        const std::string folded = FoldCase(name);
        for (std::size_t i = 0; i < parse.mapNames.size(); ++i)
            if (parse.mapNames[i] == folded)
                return static_cast<std::int32_t>(i);
        parse.mapNames.push_back(folded);
        return static_cast<std::int32_t>(parse.mapNames.size() - 1);
    };
    {
        TextScript script(file);
        ParseBasicProperties(script, parse.properties);
    }
    parse.procedural = parse.properties.diffuseMap && EqualsNoCase(*parse.properties.diffuseMap, "PROCEDURAL_SHADER");
    {
        TextScript script(file);
        if (script.FindSection("Procedural Shader"))
            parse.stages = ParseProceduralShader(script, context);
    }
    {
        TextScript script(file);
        if (script.FindSection("Layered Terrain"))
            parse.layers = ParseLayeredTerrain(script, context);
    }
    return parse;
}
