/*
 * Loads the shader function script from the start folder and has it read before the window's
 * chooser is filled by count; a failed load stops before both.
 */
#include "editor/app/EditorCore.h"

#include "editor/app/StartFolder.h"
#include "editor/materials/ShaderFunctions.h"
#include "editor/materials/ShaderWindow.h"
#include "foundation/TextScript.h"

#include <string>

bool EditorCore::LoadShaderFunctions()
{
    const std::string path = std::string(g_startFolder) + "\\" + kShaderFunctionFile;
    TextScript script(path.c_str());
    if (!script.IsLoaded())
        return false;
    ReadShaderFunctions(script, shaderFunctionCount, shaderEnumCount);
    g_shaderWindow.FillFunctionChooser(shaderFunctionCount);
    return true;
}
