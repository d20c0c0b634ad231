// Reads any bytes as a material file: keywords, stages and layers.
#include "foundation/LogChannels.h"
#include "foundation/TextScript.h"
#include "platform/win32/Debugger.h"
#include "render/MaterialParser.h"
#include "render/MaterialProperties.h"

#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Writes the input to a scratch file and runs the basic, procedural and terrain parsers over one
// script object. The parsed stages, operations and layers are then held to their limits, and a
// breach aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzScratchFile("fuzz.mtl");
    static const bool quiet = (SetDebugOutputCapture([](std::string_view) {}), true);
    (void)quiet;
    WriteFileBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));

    // Restarts at 0 on each run, so an input gets the same handles however many ran before it.
    std::int32_t nextHandle = 0;
    // Stands in for real texture loading: an empty name gives -1, any other the next number, even
    // when repeated, so a, b, a give 0, 1, 2. The counter is captured by reference and must
    // outlive the context.
    MaterialParseContext context{input.c_str(), [&nextHandle](const char* name) -> std::int32_t {
                                     return name[0] == '\0' ? -1 : nextHandle++;
                                 }};
    TextScript script(input.c_str());
    MaterialProperties properties;
    ParseBasicProperties(script, properties);
    std::vector<MaterialStage> stages = ParseProceduralShader(script, context);
    std::vector<TerrainLayer> layers = ParseLayeredTerrain(script, context);

    if (stages.size() > kMaxMaterialStages || layers.size() > kMaxTerrainLayers)
        std::abort();
    for (const MaterialStage& stage : stages) {
        if (stage.size() > kMaxStageOps + 3)
            std::abort();
        for (const MaterialStageOp& op : stage) {
            if (op.type > kOpStretchSinUV || op.frameCount > kMaxAnimTextureFrames)
                std::abort();
        }
    }
    // The lines of malformed materials go to the missing-files log of the current directory.
    CloseLogFiles();
    // Removed only after the logs are closed, so lines don't pile up from run to run.
    std::remove(GetMissingFilesLogName());
    return 0;
}
