// Starts any bytes as a .psf particle system and runs it for 50 frames.
#include "effects/particles/ParticleSystems.h"
#include "foundation/LogChannels.h"
#include "platform/win32/Debugger.h"

#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Creates a particle system from the input file and steps the world from time 0 to 2.45 in steps
// of 0.05. Everything is destroyed at the end, so the next input starts with an empty world.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzScratchFile("fuzz.psf");
    static const std::string log = FuzzScratchFile("missing_files.log");
    // Done once, before the first system is created; the log name is static, so its pointer stays
    // valid.
    static const bool installed = (SetMissingFilesLogName(log.c_str()), SetDebugOutputCapture([](std::string_view) {}), true);
    (void)installed;

    WriteFileBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::int32_t id = CreateParticleSystem(0.0f, input.c_str(), {0, 0, 0});
    for (int frame = 0; frame < 50; ++frame)
        UpdateParticleWorld(0.05f * static_cast<float>(frame), nullptr);
    DestroyParticleSystem(id);
    DestroyAllParticleSystems();
    return 0;
}
