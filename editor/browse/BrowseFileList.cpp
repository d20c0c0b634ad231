/*
 * Reads material scripts to find the one texture name that stands for a material in the browse
 * list, and sizes the list's tables. ReadMaterialDiffuse takes the diffuse map from the basic
 * properties section; if that holds the procedural marker, it goes on to the first shader stage
 * and takes its texture instead. The script is read forward from section to section, so the order
 * of the searches matters.
 */
#include "editor/browse/BrowseFileList.h"

#include "foundation/TextScript.h"

#include <cstring>

namespace {

constexpr const char* kProceduralShader = "PROCEDURAL_SHADER";

std::string TextValue(const TextScript& script, int index)
{
    // Zero-filled, so the result is an empty string if GetValue writes nothing.
    char value[260] = {};
    script.GetValue(TextScript::kText, index, value, sizeof value);
    return value;
}

// The first non-empty DIFFUSE_MAP value of the current section.
std::string FirstDiffuseMap(TextScript& script)
{
    while (script.NextLine()) {
        if (std::strcmp(script.GetKeyword(), "DIFFUSE_MAP") == 0) {
            if (std::string value = TextValue(script, 0); !value.empty())
                return value;
        }
    }
    return {};
}

// The first texture of the current stage: a SelectTexture name or the first
// frame of an AnimTexture line.
std::string FirstStageTexture(TextScript& script)
{
    while (script.NextLine()) {
        if (std::strcmp(script.GetKeyword(), "SelectTexture") == 0)
            return TextValue(script, 0);
        // In an AnimTexture line the first frame's name is the value at index 1, not 0.
        if (std::strcmp(script.GetKeyword(), "AnimTexture") == 0)
            return TextValue(script, 1);
    }
    // A stage without either line yields the marker itself as the name to show.
    return kProceduralShader;
}

} // namespace

std::string JoinFolder(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// The tables get their full size once, so filling the list assigns to existing slots and never has
// to grow them.
BrowseFileList::BrowseFileList()
    : path(kMaxBrowseFiles), rowBitmap(kMaxBrowseFiles), title(kMaxBrowseFiles), sizeText(kMaxBrowseFiles),
      displayName(kMaxBrowseFiles), procedural(kMaxBrowseFiles), thumbnail(kMaxBrowseFiles)
{
}

std::optional<MaterialDiffuse> ReadMaterialDiffuse(const char* fileName)
{
    TextScript script(fileName);
    if (!script.IsLoaded() || !script.FindSection("Basic Material Properties"))
        return std::nullopt;
    MaterialDiffuse diffuse;
    diffuse.name = FirstDiffuseMap(script);
    // An ordinary texture name, or an empty one, ends the search here with procedural left false.
    if (diffuse.name != kProceduralShader)
        return diffuse;
    diffuse.procedural = true;
    // the first stage is the section after the shader's own
    if (!script.FindSection("Procedural Shader") || !script.NextSection())
        diffuse.name.clear();
    else
        diffuse.name = FirstStageTexture(script);
    return diffuse;
}
