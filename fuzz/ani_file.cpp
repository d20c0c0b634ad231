// Loads any bytes as an .ani clip, evaluates every object over its length and
// picks its events; a clip that loads is saved and must load again.
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"

#include "foundation/LogChannels.h"
#include "fuzz/clip_exercise.h"
#include "platform/win32/Debugger.h"
#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Thrown by the fatal handler so that a refused file ends only this input.
struct ClipRefused {};

void Install()
{
    SetFatalErrorCallback([](const char*) { throw ClipRefused{}; });
    SetDebugOutputCapture([](std::string_view) {});
}

KeyframeAnimation* TryLoad(const std::string& path)
{
    try {
        return LoadAnimationClip(path.c_str(), 0);
    } catch (const ClipRefused&) {
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzScratchFile("fuzz.ani");
    static const std::string saved = FuzzScratchFile("saved.ani");
    static const bool installed = (Install(), true);
    (void)installed;

    WriteFileBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
    if (KeyframeAnimation* clip = TryLoad(input)) {
        ExerciseClip(*clip);
        if (!clip->Save(saved.c_str()))
            std::abort();
        KeyframeAnimation* again = TryLoad(saved);
        if (!again || again->GetObjectCount() != clip->GetObjectCount())
            std::abort();
        ExerciseClip(*again);
    }
    FreeAnimationClips();
    CloseLogFiles();
    std::remove("!.log");
    return 0;
}
