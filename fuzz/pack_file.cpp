// Reads any bytes as an animation pack and builds, evaluates and picks the
// events of every clip it lists.
#include "effects/animation/AnimationPack.h"
#include "effects/animation/KeyframeAnimation.h"

#include "foundation/LogChannels.h"
#include "fuzz/clip_exercise.h"
#include "platform/win32/Debugger.h"
#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzScratchFile("fuzz.pck");
    static const bool installed = (SetDebugOutputCapture([](std::string_view) {}), true);
    (void)installed;

    WriteFileBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
    AnimationPack pack(input.c_str());
    for (int i = 0; i < pack.GetClipCount(); ++i) {
        KeyframeAnimation clip(pack, i, 0);
        ExerciseClip(clip);
        KeyframeAnimation again(pack, i, 0); // records and pool entries come from the pack's cache
        if (again.GetObjectCount() != clip.GetObjectCount())
            __builtin_trap();
        pack.FindClip(pack.GetClipName(i));
    }
    pack.GetText(0);
    // Each refused clip logs a line.
    CloseLogFiles();
    std::remove("!.log");
    return 0;
}
