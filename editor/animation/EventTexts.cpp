#include "editor/animation/EventTexts.h"

#include "effects/animation/AnimationClip.h"
#include "effects/animation/TrackEvents.h"

#include <charconv>

namespace {

// "%5.2f": two decimals, right-aligned in five characters.
std::string RowTime(float time)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(time), std::chars_format::fixed, 2);
    std::string fixed(text, result.ptr);
    if (fixed.size() < 5)
        fixed.insert(0, 5 - fixed.size(), ' ');
    return "[" + fixed + "] ";
}

} // namespace

std::string FormatEventNumber(float value)
{
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::string FormatEventNumber(int value)
{
    return std::to_string(value);
}

std::string ParticleRowText(const ParticleTrackEvent& event, const AnimationClip& clip)
{
    const bool named = event.objectIndex < static_cast<std::uint32_t>(clip.GetObjectCount());
    const char* object = named ? clip.GetObjectName(static_cast<int>(event.objectIndex)) : nullptr;
    return RowTime(event.time) + (object ? object : "") + " - " + event.GetName();
}

std::string SoundRowText(const SoundTrackEvent& event)
{
    return RowTime(event.time) + event.GetName() + " (" + (event.kind == 1 ? "3D " : "2D ") +
           FormatEventNumber(static_cast<int>(event.parameter1)) + "," +
           FormatEventNumber(static_cast<int>(event.parameter2)) + "," +
           FormatEventNumber(static_cast<int>(event.loopCount)) + ")";
}
