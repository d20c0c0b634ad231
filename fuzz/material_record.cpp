// Reads any text into a material record and writes it: reading the written
// text again and writing it gives the same bytes.
#include "editor/app/EditorCore.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/ShaderFunctions.h"
#include "foundation/LogChannels.h"
#include "foundation/TextScript.h"
#include "platform/win32/Debugger.h"
#include "testing/FuzzScratchFile.h"
#include "testing/MaterialRoundTrip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

std::optional<std::string> ReadAndWrite(std::string_view text, const std::string& scratch)
{
    const RuntimeMaterialParse runtime = ParseMaterialAsRuntime(text, scratch);
    auto record = std::make_unique<MaterialRecord>();
    ReadMaterialText(text, runtime.properties, runtime.procedural, *record);
    return WriteMaterialText(*record);
}

// The source tree's definitions, or those of the folder that
// DRAVOLINTH_RESOURCE_DIR names (the fuzz check's own root has no source tree).
bool LoadDefinitions()
{
    const char* folder = std::getenv("DRAVOLINTH_RESOURCE_DIR");
    const std::string path = std::string(folder ? folder : EDITOR_RESOURCE_DIR) + "/dravolinth.dfo";
    TextScript script(path.c_str());
    ReadShaderFunctions(script, g_editorCore.shaderFunctionCount, g_editorCore.shaderEnumCount);
    return script.IsLoaded();
}

} // namespace

// The definitions come from the source tree, whose path differs between
// machines: read before the runs, so that their reading adds no coverage.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetDebugOutputCapture([](std::string_view) {});
    if (!LoadDefinitions())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string scratch = FuzzScratchFile("record.mtl");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<std::string> written = ReadAndWrite(text, scratch)) {
        const std::optional<std::string> again = ReadAndWrite(*written, scratch);
        if (!again || *again != *written) {
            std::fprintf(stderr, "written:\n%s\nagain:\n%s\n", written->c_str(), again ? again->c_str() : "(refused)");
            std::abort();
        }
    }
    CloseLogFiles();
    std::remove(GetMissingFilesLogName());
    return 0;
}
