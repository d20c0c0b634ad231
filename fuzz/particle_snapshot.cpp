// Loads any bytes as a particle world snapshot, runs the world a few frames
// and saves it again.
#include "effects/particles/ParticleSystems.h"
#include "effects/particles/ParticleWorldSnapshot.h"
#include "foundation/ChunkFile.h"
#include "foundation/LogChannels.h"
#include "platform/win32/Debugger.h"

#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Loads the input as a saved world, advances whatever was loaded through ten frames and saves the
// result to a second file. This takes loaded state through both the update and the save code.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzScratchFile("fuzz.chk");
    static const std::string saved = FuzzScratchFile("saved.chk");
    static const std::string log = FuzzScratchFile("missing_files.log");
    static const bool installed = (SetMissingFilesLogName(log.c_str()), SetDebugOutputCapture([](std::string_view) {}), true);
    (void)installed;

    WriteFileBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
    {
        // The inner block ends the reader's lifetime before the world starts to run.
        ChunkFile file(input.c_str(), kChunkFileRead);
        if (file.GetMode() == kChunkFileRead)
            LoadParticleWorld(file);
    }
    for (int frame = 0; frame < 10; ++frame)
        UpdateParticleWorld(0.1f * static_cast<float>(frame), nullptr);
    {
        ChunkFile file(saved.c_str(), kChunkFileWrite);
        // The directory is written last, and only if the world was saved.
        if (file.GetMode() == kChunkFileWrite && SaveParticleWorld(file))
            file.WriteDirectory();
    }
    // The world is shared between runs, so systems left alive would mix with those of the next
    // input.
    DestroyAllParticleSystems();
    return 0;
}
